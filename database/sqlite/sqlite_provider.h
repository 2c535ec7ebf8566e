// A SQLite file as the database, opened read-only.
#pragma once

#include <memory>
#include <string>

#include "provider.h"

namespace kelvane {

// Throws DatabaseError naming the path when SQLite cannot read the file.
std::unique_ptr<Provider> open_sqlite_provider(const std::string& path);

}  // namespace kelvane
