// Stores a table's rows, as an Access file, a CSV file or a sheet gives
// them, as a table of an in-memory SQLite database, so that SQLite can run
// the statements on it.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <vector>

#include "sqlite_handles.h"
#include "table_column.h"

namespace kelvane {

// All of it happens in one transaction: a table whose reading fails leaves
// nothing behind. Every SQLite call is checked: a value SQLite cannot take
// (too long, or past the memory limit) is an error naming its row, never a
// NULL in its place.
class MemoryTableLoader : public TableRowSink {
 public:
  // `label` starts every message: the file, and the table where the file
  // holds several ("table \"t\" in \"a.mdb\"").
  MemoryTableLoader(sqlite3* db, std::string table_name, std::string label);
  ~MemoryTableLoader() override;
  MemoryTableLoader(const MemoryTableLoader&) = delete;
  MemoryTableLoader& operator=(const MemoryTableLoader&) = delete;

  void begin(const std::vector<TableColumn>& columns) override;
  // Rows are named by their place in the table: "row 3".
  void row(const std::vector<Value>& values) override;
  // `where` names the row in messages ("line 12").
  void load_row(const std::vector<Value>& values, const std::string& where);
  // Indexes the table and commits. Throws DatabaseError.
  void finish();

 private:
  void execute(const std::string& sql);
  void bind(std::size_t column, const Value& value, const std::string& where);
  // An empty `where` names no row.
  [[noreturn]] void fail(const std::string& where, const std::string& what, int rc) const;

  sqlite3* db_;
  std::string table_name_;
  std::string label_;
  std::vector<TableColumn> columns_;
  std::vector<bool> is_blob_;
  SqliteStatement insert_;
  std::size_t rows_ = 0;
  bool in_transaction_ = false;
};

}  // namespace kelvane
