// The one body of the providers whose files SQLite cannot read itself
// (Access, CSV, spreadsheets): a table is copied into an in-memory SQLite
// database the first time a statement names it, and SQLite runs the
// statements. A copied table serves every later statement until
// drop_loaded_tables(), so a run that sends one query per file reads the
// table once; after it, the file is read again at the next use.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "provider.h"
#include "sqlite_handles.h"

namespace kelvane {

class MemoryTablesProvider : public Provider {
 public:
  RowSet select(std::string_view sql, const std::vector<std::string>& text_params) final;
  std::vector<std::string> select_each(std::string_view sql, const std::vector<std::string>& text_params,
                                       const RowSink& sink) final;
  RowSet read_table(std::string_view table_name) final;
  void drop_loaded_tables() final;

 protected:
  // `path` names the database in messages.
  explicit MemoryTablesProvider(std::string path);

  const std::string& path() const { return path_; }
  // Copies the table of that stored name now, unless it is copied already.
  void load(const std::string& stored_name);

 private:
  // The name the file stores the table `name` under (names compare without
  // regard to case); nothing where the file has no such table.
  virtual std::optional<std::string> stored_name_of(std::string_view name) = 0;
  // Creates the table in `memory` under its stored name, with all its rows.
  // Throws DatabaseError naming the file, and the row where there is one.
  virtual void copy_table(const std::string& stored_name, sqlite3* memory) = 0;
  // Forgets what was opened of the files, so that the next use opens them
  // again and sees them as they are then.
  virtual void forget_files() {}

  bool is_loaded(const std::string& stored_name) const;
  bool load_if_present(std::string_view name);

  std::string path_;
  SqliteDb memory_;
  std::vector<std::string> loaded_;
};

}  // namespace kelvane
