// Locks on run folder builds, and removing the builds that died.
#include "build_lock.h"

#include <sys/stat.h>

#include <vector>

#include "file_errors.h"
#include "folder_tree.h"
#include "posix_file.h"

namespace kelvane {

std::string temporary_prefix(const std::filesystem::path& run_folder) {
  return "." + run_folder.filename().string() + ".kelvane-";
}

std::filesystem::path make_locked_folder(FileSystem& files, const std::filesystem::path& run_folder,
                                         std::unique_ptr<HeldLock>& lock) {
  const std::filesystem::path parent = run_folder.parent_path();
  // Between its making and its lock, a folder under the temporary prefix
  // would look dead to another build, so it is made under another name.
  std::filesystem::path starting;
  if (const int error = make_unique_folder(files, parent, "." + run_folder.filename().string() + ".starting-", starting))
    throw_file_error(error, run_folder, "cannot create a temporary folder for");
  std::unique_ptr<WritableFile> lock_file;
  int error = files.create_exclusive(starting / kBuildLockName, 0600, lock_file);
  if (error == 0) error = lock_file->close();
  if (error == 0) error = files.try_lock(starting / kBuildLockName, lock);
  if (error != 0) {
    remove_tree(files, starting);
    throw_file_error(error, starting, "cannot lock the temporary folder");
  }
  std::filesystem::path temporary =
      parent / (temporary_prefix(run_folder) + starting.filename().string().substr(starting.filename().string().size() - 6));
  if (const int error = files.rename_no_replace(starting, temporary)) {
    remove_tree(files, starting);
    throw_file_error(error, temporary, "cannot name the temporary folder");
  }
  return temporary;
}

void remove_lock_file(FileSystem& files, const std::filesystem::path& folder) {
  (void)files.remove(folder / kBuildLockName);
}

int remove_dead_builds(FileSystem& files, const std::filesystem::path& run_folder) {
  const std::filesystem::path parent = run_folder.parent_path();
  const std::string prefix = temporary_prefix(run_folder);
  std::vector<std::string> names;
  if (files.list_folder(parent, names) != 0) return 0;
  int removed = 0;
  for (const std::string& name : names) {
    struct stat status {};
    if (!name.starts_with(prefix) || files.link_status(parent / name, status) != 0 || !S_ISDIR(status.st_mode))
      continue;
    std::unique_ptr<HeldLock> lock;
    // Held: a build is at work there. A folder moved aside by --rebuild
    // holds no lock: whoever finds it may finish its removal.
    if (!name.starts_with(prefix + "old-") && files.try_lock(parent / name / kBuildLockName, lock) != 0) continue;
    remove_tree(files, parent / name);
    ++removed;
  }
  return removed;
}

}  // namespace kelvane
