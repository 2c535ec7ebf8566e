// The lock a run folder's build holds on its temporary folder while it
// lasts. A build killed outright (kill -9, a node lost) leaves its temporary
// folder behind, a whole copy; the kernel drops the lock with the process,
// so the next build of the same run folder knows the folder is dead and
// removes it, while a build still going on keeps its own.
#pragma once

#include <filesystem>

#include "posix_file.h"

namespace kelvane {

class BuildLock {
 public:
  BuildLock() = default;
  // Takes the lock on the folder `folder`. Throws FileIoError naming it.
  explicit BuildLock(const std::filesystem::path& folder);

 private:
  UniqueFd folder_;
};

// The prefix of the temporary folders of `run_folder`'s builds, beside it.
std::string temporary_prefix(const std::filesystem::path& run_folder);

// Removes the temporary folders beside `run_folder` that no build holds.
// Returns how many; a folder that cannot be removed is left for the next.
int remove_dead_builds(const std::filesystem::path& run_folder);

}  // namespace kelvane
