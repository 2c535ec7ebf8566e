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

// What the run needs from whoever drives it, the window or a run without
// one: the connect, the table's name, and a place to show progress and ask
// for a stop. What the run does to the files is the FileWork's.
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
  // The rows of the whole run, read once (and for a run, checked): nothing
  // is changed yet.
  virtual void rows_read(const std::vector<FileRows>& /*files*/) {}
  // Progress: the file in work (counted from 1) and how many rows it has.
  virtual void file_started(std::size_t /*file_number*/, std::size_t /*file_count*/,
                            const std::string& /*fname*/, std::size_t /*row_count*/) {}
  // Progress: the row in work, counted from 1.
  virtual void row_started(std::size_t /*row_number*/, std::size_t /*row_count*/) {}
  virtual void file_finished(const std::string& /*fname*/, std::size_t /*rows_applied*/) {}
  // Asked before every row and every file: true ends the run there, between
  // two rows, where every file is whole.
  virtual bool stop_requested() { return false; }
};

// The files' side of the run: the program's RunFileWork, or a recorder in
// tests of the walk alone.
class FileWork {
 public:
  virtual ~FileWork() = default;
  // The check before changing: throws, with nothing changed, when any row or
  // file would fail.
  virtual void check(const std::vector<FileRows>& /*files*/) {}
  // The file the run turns to, counted from 1 in run order.
  virtual void file_started(std::size_t /*file_number*/) {}
  // Applies one change row to its file with its own rewrite.
  virtual void apply_change(const ChangeRow& row) = 0;
  // Applies all rows of the file in work in one rewrite.
  virtual void apply_rows(const FileRows& file) {
    for (const FileRow& row : file.rows) apply_change({file.fname, row.line, row.item, row.cntnt});
  }
  // The waits of the rewrites, and while another run has a file's turn.
  virtual RewriteWaits& waits();
  // Whether a file's existing .bak is kept, asked once the check has passed.
  virtual BackupMode backup_mode(BackupMode asked) { return asked; }
};

// How the walk goes: whether an existing backup is kept, and whether each
// file's rows go in one rewrite (where no pause spaces the rewrites).
struct WalkSettings {
  BackupMode backup = BackupMode::kEachRun;
  bool one_pass = false;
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
void run_update(Connection& access_con, Query& hq1, Query& hq2, UpdateRunDriver& driver,
                FileWork& work, WalkSettings settings = {});

}  // namespace kelvane
