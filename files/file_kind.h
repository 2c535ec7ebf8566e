// The words a message uses for what a path is, when it is not the regular
// file a check asked for.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace kelvane {

// "a folder", "a FIFO", "a character device", "a block device", "a socket";
// `otherwise` for any other kind (a link, say), in the caller's own words.
std::string file_kind_name(mode_t mode, std::string_view otherwise);

}  // namespace kelvane
