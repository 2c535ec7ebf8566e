// The update run: for every file named in the change table, a backup copy,
// then one rewrite per change row in order of line and item; the backup and
// the rows of one file form its turn, which no other run interrupts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "change_row.h"
#include "connection.h"
#include "query.h"
#include "rewrite_waits.h"
#include "run_options.h"
#include "run_rows.h"

namespace kelvane {

// What the run needs from whoever drives it: the window, or a run without one.
class UpdateRunDriver {
 public:
  virtual ~UpdateRunDriver() = default;

  // Performs "db connect"; throws when it fails.
  virtual void connect_database() = 0;
  // The change table's name, read anew for every query.
  virtual std::string table_name() = 0;
  // The run whose rows to take from a table with a run column (--run).
  virtual std::optional<std::string> run_id() { return std::nullopt; }
  // Whether a file name that is a symbolic link means the file it names
  // (--follow-symlinks) rather than the link, which the rewrite replaces.
  virtual bool follow_symlinks() { return false; }
  // The name query is open: whoever shows the file names switches to it.
  virtual void file_names_ready() {}
  // The rows of the whole run, read once, before any file is touched: the
  // check before changing throws here, and then nothing is changed.
  virtual void rows_read(const std::vector<FileRows>& /*files*/) {}
  virtual BackupMode backup_mode() { return BackupMode::kEachRun; }
  // Applies one change row to the file (the rewrite with its waits).
  virtual void apply_change(const ChangeRow& row) = 0;
  // True where no pause spaces the rewrites: each file's rows then go to
  // apply_rows, to be applied in one rewrite.
  virtual bool one_pass() { return false; }
  virtual void apply_rows(const FileRows& file) {
    for (const FileRow& row : file.rows) apply_change({file.fname, row.line, row.item, row.cntnt});
  }
  // Progress: the file in work (counted from 1) and how many rows it has.
  virtual void file_started(std::size_t /*file_number*/, std::size_t /*file_count*/,
                            const std::string& /*fname*/, std::size_t /*row_count*/) {}
  // Progress: the row in work, counted from 1.
  virtual void row_started(std::size_t /*row_number*/, std::size_t /*row_count*/) {}
  virtual void file_finished(const std::string& /*fname*/, std::size_t /*rows_applied*/) {}
  // Asked before every row and every file: true ends the run there, between
  // two rows, where every file is whole.
  virtual bool stop_requested() { return false; }
  // The waits while another run has a file's turn; a plain sleep unless given.
  virtual RewriteWaits& rewrite_waits();
};

// The name query's text, as the operator's table name makes it.
std::string file_name_query(const std::string& table_name);

// The first steps of a run, and all that a restore needs: the connect where
// none is open, and the name query in `hq1` (shown). The file names in the
// name query's order.
std::vector<std::string> read_file_names(Connection& access_con, Query& hq1,
                                         UpdateRunDriver& driver);

// Those steps, and all that a dry run needs: every file's rows in one
// query, in the name query's order.
std::vector<FileRows> read_change_table(Connection& access_con, Query& hq1,
                                        UpdateRunDriver& driver);

// Runs the whole table, or up to where the driver asks it to stop. Throws
// whatever a step throws; what was done before stays done. Leaves `hq1` on
// its last row and `hq2` on the last file's rows.
void run_update(Connection& access_con, Query& hq1, Query& hq2, UpdateRunDriver& driver);

}  // namespace kelvane
