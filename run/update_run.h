// The update run's walk over one change table: the table read once, then
// for every file named in it a backup copy and its rows in order of line and
// item; the backup and the rows of one file form its turn, which no other
// run interrupts.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "connection.h"
#include "file_system.h"
#include "rewrite_waits.h"
#include "run_observer.h"
#include "run_request.h"
#include "run_rows.h"

namespace kelvane {

// The front end's share of a run's first step: its connection, its "db
// connect", made where no connection is open, and the change table's name,
// asked once connected (the window's connect may fill its table box).
struct RunTable {
  Connection& connection;
  std::function<void()> connect;
  std::function<std::string()> name;
  // The front end connected just before the run began, so the file was read
  // afresh already; a second open would only read its head and lock again.
  bool connected_just_now = false;
};

// The files' side of the walk: the program's RunFileWork, or a recorder in
// tests of the walk alone.
class FileWork {
 public:
  virtual ~FileWork() = default;
  // The file the run turns to, counted from 1 in run order, and its backup,
  // which its first rewrite finishes before the file is replaced.
  virtual void file_started(std::size_t /*file_number*/, PendingBackup& /*backup*/) {}
  // Applies one change row to the file `fname` with its own rewrite.
  virtual void apply_change(const std::string& fname, const ChangeRow& row) = 0;
  // Applies all rows of the file in work in one rewrite.
  virtual void apply_rows(const FileRows& file) {
    for (const ChangeRow& row : file.rows) apply_change(file.fname, row);
  }
  // The waits of the rewrites, and while another run has a file's turn.
  virtual RewriteWaits& waits();
  // The file system the rewrites go through, which the walk's lock, check
  // and backup use too: a run folder's answers for the files the run has
  // not yet written.
  virtual FileSystem& files() = 0;
};

// How the walk goes: whether an existing backup is kept, and whether each
// file's rows go in one rewrite (where no pause spaces the rewrites).
struct WalkSettings {
  BackupMode backup = BackupMode::kEachRun;
  bool one_pass = false;
};

// The name query's text, as the operator's table name makes it.
std::string file_name_query(const std::string& table_name);

// The change-row query's lines for one file, whose name is its parameter.
std::vector<std::string> change_row_query(const std::string& table_name);

// The connect where none is open (else the tables read afresh, unless the
// front end connected just now), then the table's name.
std::string open_table(RunTable& table);

// All that a restore needs: the file names of `table_name`, in the name
// query's order, told to `observer` as read. The table must be open.
std::vector<std::string> read_file_names(RunTable& table, const std::string& table_name,
                                         const RunRequest& request, RunObserver& observer, FileSystem& files);

// Every file's rows of `table_name` in one query, in the name query's
// order, the names told to `observer` as read; the names of one file are
// merged into one, the files looked at through `files`. The table must be open.
std::vector<FileRows> read_change_table(RunTable& table, const std::string& table_name,
                                        const RunRequest& request, RunObserver& observer, FileSystem& files);

// Walks the files, or up to where the observer asks the run to stop. Throws
// whatever a step throws; what was done before stays done.
void walk_files(const std::vector<FileRows>& files, RunObserver& observer, FileWork& work,
                WalkSettings settings = {});

}  // namespace kelvane
