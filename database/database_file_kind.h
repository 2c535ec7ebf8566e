// Telling the kind of a database file by its content, and refusing
// everything else before any library reads it.
#pragma once

#include <string>

#include "file_system.h"

namespace kelvane {

enum class DatabaseKind {
  kAccess,
  kSqlite,
  kZipWorkbook,  // a zip file: an Office Open XML workbook or an OpenDocument spreadsheet
  kXls,          // an OLE2 compound file: an Excel 97-2003 workbook
};

// What the start of a database file says, read once per open.
struct DatabaseHead {
  DatabaseKind kind = DatabaseKind::kAccess;
  // The file's first bytes (an Access file's whole header page).
  std::string bytes;
};

// Throws DatabaseError naming the path when it is missing, a folder, empty,
// cut short or not a database of a known kind.
DatabaseHead read_database_head(FileSystem& files, const std::string& path);

}  // namespace kelvane
