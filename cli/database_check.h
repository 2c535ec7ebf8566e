// The database checked before a run opens it, and the connection opened:
// a database named, its file there (asked of the run's file system, so that
// a run on a fake one never reaches the disk), a table named, and that
// table found in it. Each failure says what to give instead.
#pragma once

#include <string>

#include "connection.h"
#include "file_system.h"
#include "windowless_request.h"

namespace kelvane {

// "cannot open database" with the full path, said before a provider tries.
// Throws DatabaseError where no database is named, or where its file cannot
// be looked at: a Windows path, a name beside it differing only in case and
// the folder a relative name was taken from say why it is missing.
void check_database_file(FileSystem& files, const DatabaseNamed& database);

// Without CL= the run would look for the window's placeholder table: throws
// DatabaseError naming the database's tables instead. `connection` is left
// open on the database.
[[noreturn]] void refuse_without_table(Connection& connection, const std::string& database_path);

// The run's connect: the table taken from a CSV file or a workbook of one
// sheet where none is named, the file checked, then `connection` opened and
// the table found in it. Throws as the checks and the provider do.
void connect_checked(FileSystem& files, const DatabaseNamed& database, TableChoice& table, Connection& connection);

}  // namespace kelvane
