// File names from the change table, which were written on Windows.
#include "parameter_path.h"

#include <algorithm>
#include <string>

namespace kelvane {

std::filesystem::path parameter_file_path(std::string_view fname) {
  std::string name(fname);
  std::replace(name.begin(), name.end(), '\\', '/');
  return std::filesystem::path(name);
}

std::filesystem::path backup_file_path(std::string_view fname) {
  return parameter_file_path(std::string(fname) + ".bak");
}

}  // namespace kelvane
