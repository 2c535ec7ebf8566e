// Paths in messages.
#include "path_text.h"

#include <system_error>

namespace kelvane {

std::string path_text(const std::filesystem::path& path) {
  std::string quoted = "\"" + path.string() + "\"";
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error).lexically_normal();
  // Without a current folder there is no full path to show.
  if (error || full == path) return quoted;
  return quoted + " (" + full.string() + ")";
}

}  // namespace kelvane
