// Whole folders through the seam.
#include "folder_tree.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "durable_replace.h"

namespace kelvane {
namespace {

constexpr int kNameTries = 100;

bool is_folder(FileSystem& files, const std::filesystem::path& path) {
  struct stat status {};
  return files.status(path, status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

int make_folders(FileSystem& files, const std::filesystem::path& folder) {
  if (folder.empty() || is_folder(files, folder)) return 0;
  const std::filesystem::path above = folder.parent_path();
  if (above != folder)
    if (const int error = make_folders(files, above)) return error;
  const int error = files.make_folder(folder, 0777);
  // Made meanwhile by another run, or "a/b/." after "a/b".
  return error == EEXIST && is_folder(files, folder) ? 0 : error;
}

int make_unique_folder(FileSystem& files, const std::filesystem::path& parent, std::string_view prefix,
                       std::filesystem::path& made) {
  for (int tries = 1;; ++tries) {
    const std::filesystem::path name = parent / (std::string(prefix) + temporary_suffix());
    const int error = files.make_folder(name, 0700);
    if (error == 0) made = name;
    if (error != EEXIST || tries == kNameTries) return error;
  }
}

void remove_tree(FileSystem& files, const std::filesystem::path& path) noexcept {
  try {
    struct stat status {};
    if (files.link_status(path, status) != 0) return;
    if (!S_ISDIR(status.st_mode)) {
      (void)files.remove(path);
      return;
    }
    std::vector<std::string> names;
    (void)files.list_folder(path, names);
    for (const std::string& name : names) remove_tree(files, path / name);
    (void)files.remove_folder(path);
  } catch (...) {
    // It runs in destructors, where nothing may escape: the tree stays.
  }
}

}  // namespace kelvane
