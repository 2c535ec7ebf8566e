// An Access file (.mdb/.accdb) as the database: read through libmdb, queried
// through SQLite.
#pragma once

#include <memory>
#include <string>

#include "provider.h"

namespace kelvane {

// Throws DatabaseError naming the path when the file cannot be read.
std::unique_ptr<Provider> open_access_provider(const std::string& path);

}  // namespace kelvane
