// Which file system a path lives on, as far as a parameter file cares: the
// kernel's own (proc, sysfs and the like) hold no parameter files, whatever
// they are called; every other (ext4, XFS, tmpfs as in /dev/shm or
// /run/user, NFS...) holds ordinary files. Told by the run's file system
// (statfs on the disk), never by the path.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "file_system.h"

namespace kelvane {

// The name of the kernel's file system that `type` (statfs's f_type) is;
// nothing for a file system of ordinary files (devtmpfs tells itself as
// tmpfs, so it is told apart otherwise).
std::optional<std::string_view> kernel_file_system_name(long type);

// The kernel's file system (proc, sysfs, devtmpfs...) that the folder of
// `path` or, links followed, `path` itself lives on; nothing where both are
// ordinary ones or cannot be asked.
std::optional<std::string_view> kernel_file_system_of(FileSystem& files, const std::filesystem::path& path);

// The same for `path` alone, links followed, its folder not asked.
std::optional<std::string_view> kernel_file_system_at(FileSystem& files, const std::filesystem::path& path);

}  // namespace kelvane
