// The update run over one change table: the backup comes before a file's
// first rewrite, and rows reach the driver in order of line, then item.
#include "update_run.h"

#include "backup_choice.h"
#include "backup_copy.h"
#include "connection_string.h"
#include "file_identity.h"
#include "fname_length.h"
#include "name_compare.h"
#include "file_turn_lock.h"
#include "parameter_path.h"
#include "rewrite_checks.h"
#include "bare_table_name.h"
#include "database_errors.h"

namespace kelvane {
namespace {

// SQLite names the column but not the table; the run knows both, and what
// the table would need.
template <typename Read>
auto naming_missing_columns(const std::string& table_name, Read read) {
  try {
    return read();
  } catch (const ColumnNotFoundError& error) {
    throw DatabaseError("table \"" + table_name + "\" in \"" + error.database() + "\" has no column \"" +
                        error.column() + "\"; a change table needs the columns fname, line, item and cntnt");
  }
}

// The file the change table is read from, so that no row can name it.
std::filesystem::path database_file(const Connection& access_con) {
  for (const ConnectionProperty& property : parse_connection_string(access_con.connection_string())) {
    if (!same_name(property.keyword, "Data Source")) continue;
    // The provider drops the blank that the connection string puts after the path.
    const std::size_t end = property.value.find_last_not_of(' ');
    return property.value.substr(0, end == std::string::npos ? 0 : end + 1);
  }
  return {};
}

void open_naming_missing_columns(Query& query, const std::string& table_name) {
  naming_missing_columns(table_name, [&] { query.Open(); });
}

std::vector<std::string> change_row_query(const std::string& table_name) {
  return {"select line, item, cntnt from " + quoted_table_name(table_name), "where fname = ?",
          "order by line, item"};
}

std::vector<std::string> file_names(Query& hq1, const std::string& table_name) {
  std::vector<std::string> names;
  for (hq1.First(); !hq1.Eof(); hq1.Next()) {
    names.push_back(hq1.FieldByName("fname").AsString());
    check_fname_length(names.back(), "table \"" + table_name + "\"");
  }
  return names;
}

void apply_file(Query& hq2, const FileRows& file, UpdateRunDriver& driver, FileWork& work,
                bool one_pass) {
  const std::size_t row_count = file.rows.size();
  std::size_t rows_applied = 0;
  if (one_pass && !driver.stop_requested()) {
    work.apply_rows(file);
    rows_applied = row_count;
    if (row_count > 0) hq2.move_to(row_count - 1);
  }
  while (rows_applied < row_count && !driver.stop_requested()) {
    driver.row_started(rows_applied + 1, row_count);
    const FileRow& row = file.rows[rows_applied];
    work.apply_change({file.fname, row.line, row.item, row.cntnt});
    ++rows_applied;
    hq2.Next();
  }
  driver.file_finished(file.fname, rows_applied);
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

namespace {

void connect_or_refresh(Connection& access_con, UpdateRunDriver& driver) {
  if (!access_con.Connected()) {
    driver.connect_database();
  } else {
    // A run reads the table as it is now, not as an earlier run left it; a
    // connect made just now has read the file afresh already.
    access_con.drop_loaded_tables();
  }
}

}  // namespace

std::vector<std::string> read_file_names(Connection& access_con, Query& hq1,
                                         UpdateRunDriver& driver) {
  connect_or_refresh(access_con, driver);
  // One run's names are those of its rows, which only the rows tell.
  if (driver.run_id() || table_run_column(access_con.provider(), driver.table_name())) {
    std::vector<std::string> names;
    for (const FileRows& file : read_change_table(access_con, hq1, driver)) names.push_back(file.fname);
    return names;
  }
  hq1.set_sql_lines({file_name_query(driver.table_name())});
  open_naming_missing_columns(hq1, driver.table_name());
  driver.file_names_ready();
  return file_names(hq1, driver.table_name());
}

std::vector<FileRows> read_change_table(Connection& access_con, Query& hq1,
                                        UpdateRunDriver& driver) {
  connect_or_refresh(access_con, driver);
  const std::string table_name = driver.table_name();
  RunRows run = naming_missing_columns(
      table_name, [&] { return read_run_rows(access_con.provider(), table_name, driver.run_id()); });
  // One file has one turn and one backup, however many names the table gives it.
  merge_names_of_one_file(run, driver.follow_symlinks());
  mark_names_of_other_files(run.files, database_file(access_con), driver.follow_symlinks());
  // The name list comes from the same read: one scan of the table in all.
  hq1.set_sql_lines({file_name_query(driver.table_name())});
  hq1.open_rows(std::move(run.names));
  driver.file_names_ready();
  return std::move(run.files);
}

void run_update(Connection& access_con, Query& hq1, Query& hq2, UpdateRunDriver& driver,
                FileWork& work, WalkSettings settings) {
  const std::vector<FileRows> files = read_change_table(access_con, hq1, driver);
  work.check(files);
  driver.rows_read(files);
  hq1.First();
  for (std::size_t file_number = 1; !hq1.Eof() && !driver.stop_requested(); ++file_number) {
    const FileRows& file = files[file_number - 1];
    // Another run on the same file goes before or after this turn, never into it.
    const FileTurnLock turn(file.fname, work.waits());
    // Refused before the backup, so that a refused file gains no ".bak".
    check_rewritable(parameter_file_path(file.fname));
    if (backup_due(file.fname, settings.backup)) make_backup_copy(file.fname);
    // The rows read once stand in for a query per file.
    hq2.set_sql_lines(change_row_query(driver.table_name()));
    hq2.set_parameters({file.fname});
    hq2.open_rows(change_row_set(file));
    work.file_started(file_number);
    driver.file_started(file_number, files.size(), file.fname, file.rows.size());
    apply_file(hq2, file, driver, work, settings.one_pass);
    hq1.Next();
  }
}

}  // namespace kelvane
