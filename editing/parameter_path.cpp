// File names from the change table, which were written on Windows.
#include "parameter_path.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

namespace kelvane {

std::filesystem::path parameter_file_path(std::string_view fname) {
  std::string name(fname);
  std::replace(name.begin(), name.end(), '\\', '/');
  return std::filesystem::path(name);
}

std::filesystem::path rewritten_file_path(FileSystem& files, std::string_view fname, bool follow_symlinks) {
  std::filesystem::path path = parameter_file_path(fname);
  if (!follow_symlinks) return path;
  struct stat status {};
  if (files.link_status(path, status) != 0 || !S_ISLNK(status.st_mode)) return path;
  // A link that leads nowhere is the rewrite's to report, by its own name.
  std::filesystem::path target;
  return files.resolve(path, target) == 0 ? target : path;
}

std::filesystem::path backup_file_path(std::string_view fname) {
  return parameter_file_path(std::string(fname) + ".bak");
}

std::filesystem::path pristine_file_path(std::string_view fname) {
  return parameter_file_path(std::string(fname) + ".pristine");
}

}  // namespace kelvane
