// An open database, read-only: an Access file (.mdb/.accdb), a SQLite file, a
// CSV file (.csv/.tsv) or a spreadsheet (.xlsx/.xlsm, .ods, .xls).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "row_set.h"
#include "table_listing.h"

namespace kelvane {

class Provider {
 public:
  // Parses the connection string, checks its Provider, and opens its Data
  // Source read-only in `files`, telling a CSV file by its name and the
  // other kinds by their content (the file's first page is read once,
  // here). The provider reads through `files`, which must outlive it. Throws DatabaseError naming the path when the file is
  // missing or not a database. A table that is not found is reported with
  // the tables the database has.
  static std::unique_ptr<Provider> open(FileSystem& files, std::string_view connection_string);

  virtual ~Provider() = default;

  // Runs exactly one SELECT statement with `text_params` bound in order.
  // Anything else (a second statement, a write, ATTACH, a PRAGMA write) is
  // refused with DatabaseError. Table names are case-insensitive.
  virtual RowSet select(std::string_view sql, const std::vector<std::string>& text_params) = 0;

  // The same, each row handed to `sink` as it is read rather than kept;
  // returns the column names. Under the same bound of memory as select.
  virtual std::vector<std::string> select_each(std::string_view sql, const std::vector<std::string>& text_params,
                                               const RowSink& sink);

  // All rows and all columns of a table (name case-insensitive).
  virtual RowSet read_table(std::string_view table_name) = 0;

  // The user's tables (and views, linked tables, sheets), as stored, in the
  // order the database lists them: what a table name may be.
  virtual std::vector<TableListing> table_list() = 0;
  // Their names alone.
  std::vector<std::string> table_names();

  // Where a table's rows come from when another file holds them, for
  // messages and the run's report: "cdypflan: a link to "changes" in
  // C:\plans\store.mdb, read from ./store.mdb". Empty for a table of the
  // database itself. Throws LinkError as reading the table would.
  virtual std::string table_source(std::string_view) { return {}; }

  // The files other than the Data Source that the tables read so far came
  // from (the back ends of an Access file's linked tables), by full path:
  // a run must write none of them.
  virtual std::vector<std::string> other_files_read() const { return {}; }

  // Tables already read are read again from the file at their next use, so
  // that a new run sees changes made to the file in between.
  virtual void drop_loaded_tables() = 0;
};

}  // namespace kelvane
