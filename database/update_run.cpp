// The update run over one change table.
#include "update_run.h"

#include "backup_copy.h"
#include "file_turn_lock.h"
#include "parameter_path.h"
#include "rewrite_checks.h"
#include "database_errors.h"

namespace kelvane {
namespace {

// SQLite names the column but not the table; the run knows both, and what
// the table would need.
void open_naming_missing_columns(Query& query, const std::string& table_name) {
  try {
    query.Open();
  } catch (const ColumnNotFoundError& error) {
    throw DatabaseError("table \"" + table_name + "\" in \"" + error.database() + "\" has no column \"" +
                        error.column() + "\"; a change table needs the columns fname, line, item and cntnt");
  }
}

std::vector<std::string> change_row_query(const std::string& table_name) {
  return {"select line, item, cntnt from " + table_name, "where fname = ?",
          "order by line, item"};
}

void apply_file(Query& hq2, const std::string& fname, UpdateRunDriver& driver) {
  const std::size_t row_count = hq2.row_count();
  std::size_t rows_applied = 0;
  while (!hq2.Eof() && !driver.stop_requested()) {
    driver.row_started(rows_applied + 1, row_count);
    const std::int32_t line = hq2.FieldByName("line").AsInteger();
    const std::int32_t item = hq2.FieldByName("item").AsInteger();
    const std::string cntnt = hq2.FieldByName("cntnt").AsString();
    driver.apply_change(fname, line, item, cntnt);
    ++rows_applied;
    hq2.Next();
  }
  driver.file_finished(fname, rows_applied);
}

}  // namespace

void open_change_rows(Query& hq2, const std::string& fname, const std::string& table_name) {
  // New lines close the query.
  hq2.set_sql_lines(change_row_query(table_name));
  hq2.set_parameters({fname});
  open_naming_missing_columns(hq2, table_name);
  hq2.First();
}

RewriteWaits& UpdateRunDriver::rewrite_waits() {
  static SleepWaits no_pacing{std::chrono::milliseconds(0)};
  return no_pacing;
}

std::string file_name_query(const std::string& table_name) {
  // The blanks are the query's own; the name goes in as the operator typed it.
  return " select distinct fname from  " + table_name;
}

void run_update(Connection& access_con, Query& hq1, Query& hq2, UpdateRunDriver& driver) {
  if (!access_con.Connected()) {
    driver.connect_database();
  } else {
    // A run reads the table as it is now, not as an earlier run left it; a
    // connect made just now has read the file afresh already.
    access_con.drop_loaded_tables();
  }
  hq1.set_sql_lines({file_name_query(driver.table_name())});
  open_naming_missing_columns(hq1, driver.table_name());
  driver.file_names_ready();
  hq1.First();
  const std::size_t file_count = hq1.row_count();
  for (std::size_t file_number = 1; !hq1.Eof() && !driver.stop_requested(); ++file_number) {
    const std::string fname = hq1.FieldByName("fname").AsString();
    // Another run on the same file goes before or after this turn, never into it.
    const FileTurnLock turn(fname, driver.rewrite_waits());
    // Refused before the backup, so that a refused file gains no ".bak".
    check_rewritable(parameter_file_path(fname));
    make_backup_copy(fname);
    open_change_rows(hq2, fname, driver.table_name());
    driver.file_started(file_number, file_count, fname, hq2.row_count());
    apply_file(hq2, fname, driver);
    hq1.Next();
  }
}

}  // namespace kelvane
