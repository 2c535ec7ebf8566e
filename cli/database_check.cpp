// Checking the database of a run without a window before its run opens it.
#include "database_check.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "connection_string.h"
#include "database_errors.h"
#include "db_connect.h"
#include "name_hints.h"
#include "path_text.h"
#include "table_box_default.h"
#include "table_listing.h"

namespace kelvane {
namespace {

// Every kind a provider opens: those told by content (database_file_kind.h)
// and CSV, told by its name.
constexpr const char* kDatabaseKinds =
    "an Access .mdb or .accdb, a SQLite file, a spreadsheet .xlsx, .xlsm, .ods or .xls, or a CSV file .csv or .tsv";

// The database's file is missing (`error` ENOENT) or cannot be looked at:
// the system's reason, and for a missing one why it was probably not found.
std::string unopened_text(FileSystem& files, const DatabaseNamed& database, int error) {
  std::string text = "cannot open database " + path_text(database.path) + ": " + std::strerror(error);
  if (error != ENOENT) return text;
  if (const auto other = name_differing_in_case(files, database.path))
    text += " (\"" + *other + "\" beside it differs only in case)";
  if (std::filesystem::path(database.given).is_relative()) text += database.origin;
  return text;
}

}  // namespace

void check_database_file(FileSystem& files, const DatabaseNamed& database) {
  if (database.path.empty())
    throw DatabaseError(std::string("no database given: name one with DB= (") + kDatabaseKinds + ")");
  struct stat status {};
  const int error = files.status(database.path, status);
  if (error == 0) return;
  if (error == ENOENT) {
    if (const auto kind = windows_path_kind(database.given))
      throw DatabaseError("cannot open database \"" + database.given + "\": it is " + *kind +
                          ", which this system cannot open: give DB= the database's path on this system");
  }
  throw DatabaseError(unopened_text(files, database, error));
}

void refuse_without_table(Connection& connection, const std::string& database_path) {
  connection.Close();
  connection.set_connection_string(build_connection_string(database_path));
  connection.Open();
  const std::vector<TableListing> tables = connection.provider().table_list();
  const std::string database = "\"" + database_path + "\"";
  throw DatabaseError("no table given: name one with CL=; " +
                      (tables.empty() ? database + " has no tables" : "the tables of " + database + " are " +
                                                                          quoted_listing(tables)));
}

void connect_checked(FileSystem& files, const DatabaseNamed& database, TableChoice& table, Connection& connection) {
  if (!database.path.empty())
    if (auto name = table_box_for_database(database.path, database.path, table.name)) table = {*name, true};
  check_database_file(files, database);
  if (!table.named) refuse_without_table(connection, database.path);
  std::string db_name = database.path;
  std::string con_string;
  db_connect_without_rows(db_name, db_name, con_string, connection, table.name);
}

}  // namespace kelvane
