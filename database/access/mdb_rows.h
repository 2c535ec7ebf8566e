// Where an Access table is, as libmdb finds it. Free of libmdb's headers,
// so the Access file can keep them out of its own.
#pragma once

#include <string>

namespace kelvane {

struct MdbTableRef {
  std::string name;
  unsigned long definition_page = 0;
};

}  // namespace kelvane
