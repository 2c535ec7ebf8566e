// The update run over one change table: the backup comes before a file's
// first rewrite, and rows reach the driver in order of line, then item.
#include "update_run.h"

#include "backup_copy.h"

namespace kelvane {
namespace {

std::vector<std::string> change_row_query(const std::string& table_name) {
  return {"select line, item, cntnt from " + table_name, "where fname = ?",
          "order by line, item"};
}

void open_change_rows(Query& hq2, const std::string& fname, const std::string& table_name) {
  // New lines close the query.
  hq2.set_sql_lines(change_row_query(table_name));
  hq2.set_parameters({fname});
  hq2.Open();
  hq2.First();
}

void apply_file(Query& hq2, const std::string& fname, UpdateRunDriver& driver) {
  const std::size_t row_count = hq2.row_count();
  std::size_t rows_applied = 0;
  while (!hq2.Eof()) {
    driver.row_started(rows_applied + 1, row_count);
    driver.apply_change({fname, hq2.FieldByName("line").AsInteger(), hq2.FieldByName("item").AsInteger(),
                         hq2.FieldByName("cntnt").AsString()});
    ++rows_applied;
    hq2.Next();
  }
  driver.file_finished(fname, rows_applied);
}

}  // namespace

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
  hq1.Open();
  driver.file_names_ready();
  hq1.First();
  const std::size_t file_count = hq1.row_count();
  for (std::size_t file_number = 1; !hq1.Eof(); ++file_number) {
    const std::string fname = hq1.FieldByName("fname").AsString();
    make_backup_copy(fname);
    open_change_rows(hq2, fname, driver.table_name());
    driver.file_started(file_number, file_count, fname, hq2.row_count());
    apply_file(hq2, fname, driver);
    hq1.Next();
  }
}

}  // namespace kelvane
