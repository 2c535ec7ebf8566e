// Turning a file name from the change table into a path on this system.
#pragma once

#include <filesystem>
#include <string_view>

namespace kelvane {

// The tables come from Windows, so "\" separates folders as "/" does.
std::filesystem::path parameter_file_path(std::string_view fname);

// The file a rewrite of `fname` replaces: a symbolic link is kept as a link,
// and the file it points to is the one rewritten.
std::filesystem::path rewritten_file_path(std::string_view fname);

// The backup's name: the whole file name with ".bak" behind it.
std::filesystem::path backup_file_path(std::string_view fname);

}  // namespace kelvane
