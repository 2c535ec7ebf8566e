// The lock a run folder's build holds on its temporary folder while it
// lasts. A build killed outright (kill -9, a node lost) leaves its temporary
// folder behind, a whole copy; the kernel drops the lock with the process,
// so the next build of the same run folder knows the folder is dead and
// removes it, while a build still going on keeps its own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "file_system.h"

namespace kelvane {

// The file inside a temporary folder that its build holds the lock on (the
// folder itself is the run's, whose turn on a file locks the folder).
inline constexpr std::string_view kBuildLockName = ".kelvane-build";

// The prefix of the temporary folders of `run_folder`'s builds, beside it.
std::string temporary_prefix(const std::filesystem::path& run_folder);

// Makes a temporary folder for a build of `run_folder`, beside it, locked
// from the start: made under a name no other build looks at, its lock file
// made and locked, then given its temporary name. Throws FileIoError naming
// the folder.
std::filesystem::path make_locked_folder(FileSystem& files, const std::filesystem::path& run_folder,
                                         std::unique_ptr<HeldLock>& lock);

// Removes the lock file of a finished build from `folder`, the lock still
// held, so that the placed folder holds only the run's files.
void remove_lock_file(FileSystem& files, const std::filesystem::path& folder);

// Removes the temporary folders beside `run_folder` that no build holds.
// Returns how many; a folder that cannot be removed is left for the next.
int remove_dead_builds(FileSystem& files, const std::filesystem::path& run_folder);

}  // namespace kelvane
