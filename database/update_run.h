// The update run: for every file named in the change table, a backup copy,
// then one rewrite per change row in order of line and item.
#pragma once

#include <cstddef>
#include <string>

#include "change_row.h"
#include "connection.h"
#include "query.h"

namespace kelvane {

// What the run needs from whoever drives it: the window, or a run without one.
class UpdateRunDriver {
 public:
  virtual ~UpdateRunDriver() = default;

  // Performs "db connect"; throws when it fails.
  virtual void connect_database() = 0;
  // The change table's name, read anew for every query.
  virtual std::string table_name() = 0;
  // The name query is open: whoever shows the file names switches to it.
  virtual void file_names_ready() {}
  // Applies one change row to the file (the rewrite with its waits).
  virtual void apply_change(const ChangeRow& row) = 0;
  // Progress: the file in work (counted from 1) and how many rows it has.
  virtual void file_started(std::size_t /*file_number*/, std::size_t /*file_count*/,
                            const std::string& /*fname*/, std::size_t /*row_count*/) {}
  // Progress: the row in work, counted from 1.
  virtual void row_started(std::size_t /*row_number*/, std::size_t /*row_count*/) {}
  virtual void file_finished(const std::string& /*fname*/, std::size_t /*rows_applied*/) {}
};

// The name query's text, as the operator's table name makes it.
std::string file_name_query(const std::string& table_name);

// Runs the whole table. Throws whatever a step throws; what was done before
// stays done. Leaves `hq1` on its last row and `hq2` on the last file's rows.
void run_update(Connection& access_con, Query& hq1, Query& hq2, UpdateRunDriver& driver);

}  // namespace kelvane
