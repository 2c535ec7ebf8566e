// For the benchmarks that run a session in their own process: one table of a
// database, run as the program runs it with T=0, on the real disk.
#pragma once

#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <utility>

#include "connection_string.h"
#include "dataset.h"
#include "exec_sql.h"
#include "file_system.h"
#include "rewrite_waits.h"
#include "run_observer.h"
#include "run_request.h"
#include "run_session.h"

namespace kelvane::bench {

struct BenchRun : RunObserver {
  BenchRun(std::string database, std::string table) : database_(std::move(database)), table_(std::move(table)) {}
  RunSession session() {
    const auto connect = [this] {
      access_con.set_connection_string(build_connection_string(database_));
      access_con.Open();
    };
    return {{access_con, connect, [this] { return table_; }}, RunRequest{}, system_files(), *this, waits, std::cout, nullptr};
  }

  Connection access_con{system_files()};
  SleepWaits waits{std::chrono::milliseconds(0)};
  std::string database_;
  std::string table_;
};

// Writes `table` of `database` with the rows a dry run of `run`'s table
// plans, as line and item with their new texts: the same changes, given
// plainly, to time the first against.
inline void write_planned_rows_as_table(BenchRun& run, const std::string& database, const std::string& table) {
  RunSession plan = run.session();
  plan.dry_run([](const RunRecord&) {});
  std::string sql = "begin; create table " + table + " (fname text, line integer, item integer, cntnt text);";
  for (const FileRecord& file : plan.record())
    for (const RowRecord& row : file.rows)
      sql += "insert into " + table + " values ('" + file.fname + "', " + std::to_string(row.line) + ", " +
             std::to_string(row.item) + ", '" + row.new_text + "');";
  exec_sql(database, sql + "commit;");
}

inline double timed_ms(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace kelvane::bench
