// Places of the system that no output may be put at: a file under /dev or
// /proc is a device or a stream of a process (/dev/stdout leads to
// /proc/self/fd/1, and on to the file a batch job's output goes to), and a
// durable replace there would put a plain file where every program expects
// the link or the device, even for root.
#pragma once

#include <filesystem>
#include <optional>

#include "file_system.h"

namespace kelvane {

// The first place under /dev or /proc on the way from `path` to what it
// leads to: the path itself, a folder on the way that is a link there, or
// any link of a chain of links (each read, not only the last followed).
// Nothing where the way stays out of them. /dev/shm, a memory file system
// for files such as any other, counts as out.
std::optional<std::filesystem::path> system_place_on_the_way(FileSystem& files, const std::filesystem::path& path);

}  // namespace kelvane
