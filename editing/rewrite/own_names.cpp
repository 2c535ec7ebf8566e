// Counting the names of a file that its backup and its killed backups gave it.
#include "own_names.h"

#include <cerrno>
#include <string>
#include <vector>

#include "durable_replace.h"

namespace kelvane {
namespace {

bool same_file(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The temporary backup names in the folder that are the file: only a backup
// under the folder's turn lock makes them, and one killed before its rename
// leaves them until a later turn removes them.
nlink_t temporary_names_of(FileSystem& files, const std::filesystem::path& path, const struct stat& status) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::vector<std::string> names;
  if (files.list_folder(folder, names) != 0) return 0;
  nlink_t count = 0;
  for (const std::string& name : names) {
    struct stat each {};
    if (is_temporary_name(name, kBackupPrefix) && files.link_status(folder / name, each) == 0 &&
        same_file(each, status))
      ++count;
  }
  return count;
}

}  // namespace

int count_own_names(FileSystem& files, const std::filesystem::path& path, const struct stat& status,
                    nlink_t& own) {
  own = 1;
  if (status.st_nlink <= 1) return 0;
  struct stat backup {};
  const int error = files.link_status(path.string() + ".bak", backup);
  if (error != 0 && error != ENOENT && error != ENOTDIR) return error;
  if (error == 0 && same_file(backup, status)) ++own;
  if (own < status.st_nlink) own += temporary_names_of(files, path, status);
  return 0;
}

}  // namespace kelvane
