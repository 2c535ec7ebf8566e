// Names what a path is, for the refusals of several checks.
#include "file_kind.h"

#include <sys/stat.h>

namespace kelvane {

std::string file_kind_name(mode_t mode, std::string_view otherwise) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return std::string(otherwise);
}

}  // namespace kelvane
