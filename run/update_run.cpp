// The update run over one change table: the backup comes before a file's
// first rewrite, and rows reach the file in order of line, then item.
#include "update_run.h"

#include "backup_choice.h"
#include "backup_copy.h"
#include "bare_table_name.h"
#include "change_columns.h"
#include "column_hint.h"
#include "database_errors.h"
#include "field.h"
#include "file_identity.h"
#include "file_turn_lock.h"
#include "fname_length.h"
#include "parameter_path.h"
#include "report_path_check.h"
#include "rewrite_checks.h"

namespace kelvane {
namespace {

// The table's columns, for a hint at a typo; none where they cannot be read.
std::vector<std::string> column_names(Provider& provider, const std::string& table_name) {
  try {
    return provider.read_table(table_name).columns;
  } catch (const DatabaseError&) {
    return {};
  }
}

// SQLite names the column but not the table; the run knows both, and what
// the table would need.
template <typename Read>
auto naming_missing_columns(Provider& provider, const std::string& table_name, Read read) {
  try {
    return read();
  } catch (const ColumnNotFoundError& error) {
    const std::string hint = closest_column_hint({error.column()}, column_names(provider, table_name));
    throw DatabaseError("table \"" + table_name + "\" in \"" + error.database() + "\" has no column \"" +
                        error.column() + "\"" + hint + "; " + std::string(kChangeColumnsNeeded),
                        error.database(), table_name);
  }
}

std::vector<std::string> file_names(const RowSet& names, const std::string& table_name) {
  std::vector<std::string> texts;
  texts.reserve(names.rows.size());
  for (const std::vector<Value>& row : names.rows) {
    texts.push_back(Field("fname", row.at(0)).AsString());
    check_fname_length(texts.back(), "table \"" + table_name + "\"");
  }
  return texts;
}

void apply_file(const FileRows& file, RunObserver& observer, FileWork& work, bool one_pass) {
  const std::size_t row_count = file.rows.size();
  std::size_t rows_applied = 0;
  if (one_pass && !observer.stop_requested()) {
    work.apply_rows(file);
    rows_applied = row_count;
  }
  while (rows_applied < row_count && !observer.stop_requested()) {
    observer.row_started(rows_applied + 1, row_count);
    work.apply_change(file.fname, file.rows[rows_applied]);
    ++rows_applied;
  }
  observer.file_finished(file.fname, rows_applied);
}

}  // namespace

RewriteWaits& FileWork::waits() {
  static SleepWaits no_pacing{std::chrono::milliseconds(0)};
  return no_pacing;
}

std::string file_name_query(const std::string& table_name) {
  // The blanks are the query's own; the name is quoted, so that any table
  // name is a name and never SQL.
  return " select distinct fname from  " + quoted_table_name(table_name);
}

std::vector<std::string> change_row_query(const std::string& table_name) {
  return {"select line, item, cntnt from " + quoted_table_name(table_name), "where fname = ?",
          "order by line, item"};
}

std::string open_table(RunTable& table) {
  if (!table.connection.Connected()) {
    table.connect();
  } else if (!table.connected_just_now) {
    // A run reads the table as it is now, not as an earlier run left it; a
    // connect made just now has read the file afresh already.
    table.connection.drop_loaded_tables();
  }
  table.connected_just_now = false;
  return table.name();
}

std::vector<std::string> read_file_names(RunTable& table, const std::string& table_name,
                                         const RunRequest& request, RunObserver& observer, FileSystem& files) {
  // One run's names are those of its rows, which only the rows tell.
  if (request.run_id || table_run_column(table.connection.provider(), table_name)) {
    std::vector<std::string> names;
    for (const FileRows& file : read_change_table(table, table_name, request, observer, files))
      names.push_back(file.fname);
    return names;
  }
  const RowSet names = naming_missing_columns(
      table.connection.provider(), table_name, [&] { return table.connection.provider().select(file_name_query(table_name), {}); });
  observer.names_read(table_name, names);
  return file_names(names, table_name);
}

std::vector<FileRows> read_change_table(RunTable& table, const std::string& table_name,
                                        const RunRequest& request, RunObserver& observer, FileSystem& files) {
  RunRows run = naming_missing_columns(
      table.connection.provider(), table_name, [&] { return read_run_rows(table.connection.provider(), table_name, request.run_id); });
  // One file has one turn and one backup, however many names the table gives it.
  const FileIdentities identities = merge_names_of_one_file(run, request, files);
  mark_names_of_other_files(run.files, database_file_of(table.connection.connection_string()),
                            request.rewrite.follow_symlinks, files, identities);
  // The name list comes from the same read: one scan of the table in all.
  observer.names_read(table_name, run.names);
  return std::move(run.files);
}

void walk_files(const std::vector<FileRows>& files, RunObserver& observer, FileWork& work,
                WalkSettings settings) {
  LeftoverSweep sweep;
  for (std::size_t file_number = 1; file_number <= files.size() && !observer.stop_requested(); ++file_number) {
    const FileRows& file = files[file_number - 1];
    // Another run on the same file goes before or after this turn, never into it.
    FileSystem& file_system = work.files();
    const FileTurnLock turn(file.fname, work.waits(), file_system, sweep);
    // Refused before the backup, so that a refused file gains no ".bak".
    check_rewritable(parameter_file_path(file.fname), file_system);
    // Before the backup and the first change, so that no later run of any
    // kind can take away the numbers computed rows start from.
    if (file.makes_pristine) make_pristine_copy(file.fname, file_system);
    PendingBackup backup = backup_due(file.fname, settings.backup, file_system)
                               ? start_backup_copy(file.fname, file_system)
                               : PendingBackup();
    work.file_started(file_number, backup);
    observer.file_started(file_number, files.size(), file);
    try {
      apply_file(file, observer, work, settings.one_pass);
    } catch (...) {
      // A file left unchanged gets its backup all the same, as a restore
      // after the failed run expects.
      backup.finish_quietly();
      throw;
    }
    // A file that the run stopped before changing.
    backup.finish();
  }
}

}  // namespace kelvane
