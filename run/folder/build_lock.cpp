// Locks on run folder builds, and removing the builds that died.
#include "build_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <system_error>

namespace kelvane {

BuildLock::BuildLock(const std::filesystem::path& folder)
    : folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (folder_.get() < 0) throw_file_error(errno, folder, "cannot open the temporary folder");
  if (::flock(folder_.get(), LOCK_EX | LOCK_NB) != 0) throw_file_error(errno, folder, "cannot lock the temporary folder");
}

std::string temporary_prefix(const std::filesystem::path& run_folder) {
  return "." + run_folder.filename().string() + ".kelvane-";
}

int remove_dead_builds(const std::filesystem::path& run_folder) {
  const std::string prefix = temporary_prefix(run_folder);
  std::error_code error;
  int removed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(run_folder.parent_path(), error)) {
    if (!entry.path().filename().string().starts_with(prefix) || entry.is_symlink(error) ||
        !entry.is_directory(error))
      continue;
    const UniqueFd folder(::open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    // Held: a build is at work there.
    if (folder.get() < 0 || ::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // remove_all takes links away without following them: the template stays.
    if (std::filesystem::remove_all(entry.path(), error) > 0 && !error) ++removed;
  }
  return removed;
}

}  // namespace kelvane
