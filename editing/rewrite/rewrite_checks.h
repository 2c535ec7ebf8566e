// The files a rewrite must refuse before it writes anything, the backup
// included: what is not a regular file, what the user took the write bits
// from or may not write, and what is hard-linked.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "file_system.h"

namespace kelvane {

// Why a file of this status must not be rewritten, worded to follow the
// file's name ("is not a regular file (a FIFO)"); nothing when it may be.
// `write_access_error` is 0 when the running user may write the file, else
// the errno that FileSystem::access gave for writing it.
std::optional<std::string> rewrite_refusal(const struct stat& status, int write_access_error);

// What a file's turn needs besides the file, as far as it can be known
// without writing: a name that is not one of the system's own (/dev, /proc,
// /sys), folders where the new file (beside `rewritten`) and the backup
// copy (`backup`) can be made and renamed by the running user, a backup
// name and path that fit the file system, and no folder under that name.
// Worded to follow the file's name; nothing when all is there.
std::optional<std::string> turn_refusal(FileSystem& files, const std::filesystem::path& name,
                                        const std::filesystem::path& rewritten,
                                        const std::filesystem::path& backup);

// Looks at `path` (following links) without opening it, so that a FIFO
// cannot block, and throws RefusedFileError naming the file when it must not
// be rewritten. A file that does not exist passes: opening it reports that.
// Other failures to examine it throw FileIoError.
void check_rewritable(const std::filesystem::path& path, FileSystem& files);

// The same decision for a file already opened, on its status.
void check_rewritable(FileSystem& files, const struct stat& status, const std::filesystem::path& path);

}  // namespace kelvane
