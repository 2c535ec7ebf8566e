// How messages show a database file's path.
#pragma once

#include <string>

#include "file_system.h"

namespace kelvane {

// The path made absolute from the current folder of `files`, so that a
// message about a relative name says which folder it was looked for in;
// the path as given when that fails.
std::string shown_path(FileSystem& files, const std::string& path);

}  // namespace kelvane
