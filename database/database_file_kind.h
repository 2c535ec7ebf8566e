// Telling an Access file from a SQLite file by its content, and refusing
// everything else before any library reads it.
#pragma once

#include <string>

namespace kelvane {

enum class DatabaseKind { kAccess, kSqlite };

// Throws DatabaseError naming the path when it is missing, a folder, empty,
// cut short or not a database of either kind.
DatabaseKind database_kind_of(const std::string& path);

}  // namespace kelvane
