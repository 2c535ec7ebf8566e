// A path as messages show it: the name as given and, where that is not
// already the whole path, the full path it was taken to mean.
#pragma once

#include <filesystem>
#include <string>

namespace kelvane {

// "crop.par" (/home/u/crop.par), or "/home/u/crop.par" for a name that is
// already absolute and plain. A window started from the desktop menu takes
// names from the home folder, so the folder must show.
std::string path_text(const std::filesystem::path& path);

}  // namespace kelvane
