// Absolute paths for messages.
#include "database_path.h"

#include <filesystem>
#include <system_error>

namespace kelvane {

// The cleanup works on the text alone: "/data/sub/../a.mdb" becomes "/data/a.mdb" whether or not
// either path exists.
std::string full_path(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace kelvane
