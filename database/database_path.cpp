// Absolute paths for messages.
#include "database_path.h"

#include <optional>

namespace kelvane {

// Asks full_path for the absolute form, but returns an empty path as it is, without asking.
std::string shown_path(FileSystem& files, const std::string& path) {
  if (path.empty()) return path;
  const std::optional<std::filesystem::path> absolute = full_path(files, path);
  return absolute ? absolute->string() : path;
}

}  // namespace kelvane
