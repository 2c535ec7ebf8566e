// An Access file (.mdb/.accdb) as the database: read through libmdb, queried
// through SQLite. Its linked tables are read from their back ends.
#pragma once

#include <memory>
#include <string>

#include "database_file_kind.h"
#include "file_system.h"
#include "provider.h"

namespace kelvane {

// `head` is the file's first page, read just now through `files`, which the
// file and its back ends are read through. Throws DatabaseError naming the
// path when the file cannot be read.
std::unique_ptr<Provider> open_access_provider(FileSystem& files, const std::string& path, const DatabaseHead& head);

}  // namespace kelvane
