// Whole folders through the seam.
#include "folder_tree.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "durable_replace.h"

namespace kelvane {
namespace {

// Creates and removes folders through the FileSystem it is given and keeps no state between calls.
// Two of the operations recurse: make_folders climbs to the parent when a folder above is lacking,
// and remove_tree goes down into each entry first, since rmdir takes only an empty folder.
constexpr int kNameTries = 100;

bool is_folder(FileSystem& files, const std::filesystem::path& path) {
  // status follows links, so a link to a folder counts as a folder here.
  struct stat status {};
  return files.status(path, status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

int make_folders(FileSystem& files, const std::filesystem::path& folder) {
  if (folder.empty()) return 0;
  int error = files.make_folder(folder, 0777);
  if (error == ENOENT && folder.has_relative_path()) {
    // For a/b/c with only a there, c fails with ENOENT, b is made by the inner call, then c is
    // tried again.
    if (const int above = make_folders(files, folder.parent_path())) return above;
    error = files.make_folder(folder, 0777);
  }
  // There already, or made meanwhile by another run.
  return error == EEXIST && is_folder(files, folder) ? 0 : error;
}

int make_unique_folder(FileSystem& files, const std::filesystem::path& parent, std::string_view prefix,
                       std::filesystem::path& made) {
  for (int tries = 1;; ++tries) {
    const std::filesystem::path name = parent / (std::string(prefix) + temporary_suffix());
    const int error = files.make_folder(name, 0700);
    if (error == 0) made = name;
    // Success leaves here too, as 0 is not EEXIST; the hundredth taken name returns EEXIST.
    if (error != EEXIST || tries == kNameTries) return error;
  }
}

void remove_tree(FileSystem& files, const std::filesystem::path& path) noexcept {
  try {
    struct stat status {};
    // link_status does not follow links, so a link to a folder is removed itself and its target's
    // content stays.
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
