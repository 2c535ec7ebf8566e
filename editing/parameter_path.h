// Turning a file name from the change table into a path on this system.
#pragma once

#include <filesystem>
#include <string_view>

#include "file_system.h"

namespace kelvane {

// The tables come from Windows, so "\" separates folders as "/" does.
std::filesystem::path parameter_file_path(std::string_view fname);

// The file a rewrite of `fname` replaces: with `follow_symlinks` a symbolic
// link is kept as a link, and the file it points to is the one rewritten;
// without, the name itself, so that a link gives way to a file of its own.
std::filesystem::path rewritten_file_path(FileSystem& files, std::string_view fname, bool follow_symlinks);

// The backup's name: the whole file name with ".bak" behind it.
std::filesystem::path backup_file_path(std::string_view fname);

// The pristine copy's name: the whole file name with ".pristine" behind it.
// Computed rows read their base there; only they make it, and no run
// replaces it.
std::filesystem::path pristine_file_path(std::string_view fname);

}  // namespace kelvane
