// Operations on whole folders, made of the seam's calls so that they run on
// the fake file system too: a folder with those above it, a new folder
// under a name of its own, and a tree removed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "file_system.h"

namespace kelvane {

// Makes `folder` and every missing folder above it (mode 0777 less the
// umask); a folder already there is no error. 0 or the errno of the call
// that failed.
[[nodiscard]] int make_folders(FileSystem& files, const std::filesystem::path& folder);

// Makes a new folder in `parent`, readable and writable by its owner only,
// named `prefix` and six random letters, as mkdtemp(3) does; `made` is its
// path. 0 or the errno.
[[nodiscard]] int make_unique_folder(FileSystem& files, const std::filesystem::path& parent,
                                     std::string_view prefix, std::filesystem::path& made);

// Removes `path` and, where it is a folder (not a link to one), all below
// it. Best effort: what cannot be removed stays.
void remove_tree(FileSystem& files, const std::filesystem::path& path) noexcept;

}  // namespace kelvane
