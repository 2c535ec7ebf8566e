// The names of a parameter file that are its own: the backup is made by
// giving the file a second name, so a file whose only other names are its
// backup, or a backup's temporary name that a killed run left, is not a file
// that others share.
#pragma once

#include <sys/stat.h>

#include <filesystem>

#include "file_system.h"

namespace kelvane {

// Sets `own` to how many of the names of the file at `path` (whose status is
// `status`) are its own: the name itself, its backup (`path` with ".bak"
// behind it) where that is the same file, and temporary backup names in its
// folder that are the same file. The folder is listed only where the backup
// does not account for every name. Returns 0, or the errno of a failed look
// at the backup.
int count_own_names(FileSystem& files, const std::filesystem::path& path, const struct stat& status,
                    nlink_t& own);

}  // namespace kelvane
