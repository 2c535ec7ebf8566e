// File names from the change table, which were written on Windows.
#include "parameter_path.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace kelvane {

std::filesystem::path parameter_file_path(std::string_view fname) {
  std::string name(fname);
  std::replace(name.begin(), name.end(), '\\', '/');
  return std::filesystem::path(name);
}

std::filesystem::path rewritten_file_path(std::string_view fname, bool follow_symlinks) {
  std::filesystem::path path = parameter_file_path(fname);
  if (!follow_symlinks) return path;
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  std::filesystem::path target = std::filesystem::canonical(path, error);
  return error ? path : target;
}

std::filesystem::path backup_file_path(std::string_view fname) {
  return parameter_file_path(std::string(fname) + ".bak");
}

}  // namespace kelvane
