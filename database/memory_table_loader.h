// Stores an Access table's rows as a table of an in-memory SQLite database,
// so that SQLite can run the statements on it.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "mdb_rows.h"
#include "sqlite_handles.h"

namespace kelvane {

// All of it happens in one transaction: a table whose reading fails leaves
// nothing behind.
class MemoryTableLoader : public MdbRowSink {
 public:
  MemoryTableLoader(sqlite3* db, std::string table_name);
  ~MemoryTableLoader() override;
  MemoryTableLoader(const MemoryTableLoader&) = delete;
  MemoryTableLoader& operator=(const MemoryTableLoader&) = delete;

  void begin(const std::vector<MdbColumnInfo>& columns) override;
  void row(const std::vector<Value>& values) override;
  // Indexes the table and commits. Throws DatabaseError.
  void finish();

 private:
  sqlite3* db_;
  std::string table_name_;
  std::vector<bool> is_blob_;
  SqliteStatement insert_;
  std::string index_column_;
  bool in_transaction_ = false;
};

}  // namespace kelvane
