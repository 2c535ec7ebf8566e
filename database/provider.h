// An open database, read-only: an Access file (.mdb/.accdb), a SQLite file or
// a CSV file (.csv/.tsv).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "row_set.h"

namespace kelvane {

class Provider {
 public:
  // Parses the connection string, checks its Provider, and opens its Data
  // Source read-only, telling a CSV file by its name and the other kinds by
  // their content. Throws DatabaseError naming the path when the file is
  // missing or not a database. A table that is not found is reported with
  // the tables the database has.
  static std::unique_ptr<Provider> open(std::string_view connection_string);

  virtual ~Provider() = default;

  // Runs exactly one SELECT statement with `text_params` bound in order.
  // Anything else (a second statement, a write, ATTACH, a PRAGMA write) is
  // refused with DatabaseError. Table names are case-insensitive.
  virtual RowSet select(std::string_view sql, const std::vector<std::string>& text_params) = 0;

  // All rows and all columns of a table (name case-insensitive).
  virtual RowSet read_table(std::string_view table_name) = 0;

  // The names of the user's tables (and views), as stored, in the order the
  // database lists them: what a table name may be.
  virtual std::vector<std::string> table_names() = 0;

  // Tables already read are read again from the file at their next use, so
  // that a new run sees changes made to the file in between.
  virtual void drop_loaded_tables() = 0;
};

}  // namespace kelvane
