// A SQLite file as the database, opened read-only.
#pragma once

#include <memory>
#include <string>

#include "database_file_kind.h"
#include "file_system.h"
#include "provider.h"

namespace kelvane {

// `head` is the file's first page, read just now through `files`. Throws
// DatabaseError naming the path when SQLite cannot read the file.
std::unique_ptr<Provider> open_sqlite_provider(FileSystem& files, const std::string& path, const DatabaseHead& head);

}  // namespace kelvane
