// Computed rows against literal ones, as a ratio from one run: 20 000 rows
// with op mul over 500 files, against the same changes written as literal
// texts (the texts the computed rows write). Each run starts from fresh files
// without a .bak, with T=0, so both make their backups and rewrite every file
// once; the two alternate, and the best of five counts. Goal 1.2. The plans
// alone (a dry run) are compared too, where the reading of the pristine
// lines weighs most.
// Usage: computed_rows_bench --dir SCRATCH [--dry-run-only]
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "connection_string.h"
#include "dataset.h"
#include "bench_session.h"
#include "exec_sql.h"
#include "rewrite_waits.h"
#include "run_observer.h"
#include "run_request.h"
#include "run_session.h"
#include "update_run.h"
#include "file_system.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::exec_sql;

constexpr int kFiles = 500;
constexpr int kRowsPerFile = 40;
constexpr int kLines = 400;

using bench::BenchRun;
using bench::timed_ms;

std::string file_name(int file) {
  char name[16];
  std::snprintf(name, sizeof name, "f%03d.par", file);
  return name;
}

// The files as the tables expect them, and no .bak.
void fresh_files() {
  std::string body;
  for (int line = 0; line < kLines; ++line) body += "k 1.25 2.5 3.75\n";
  for (int file = 0; file < kFiles; ++file) {
    std::ofstream(file_name(file), std::ios::binary) << body;
    fs::remove(file_name(file) + ".bak");
  }
}

void write_tables(const std::string& database) {
  std::string sql = "begin; create table relative (fname text, line integer, item integer, cntnt text, op text);";
  for (int file = 0; file < kFiles; ++file)
    for (int row = 1; row <= kRowsPerFile; ++row)
      sql += "insert into relative values ('" + file_name(file) + "', " + std::to_string(row * 10) +
             ", 2, '1.1', 'mul');";
  exec_sql(database, sql + "commit;");
  // The literal table holds what the computed rows write.
  BenchRun relative(database, "relative");
  fresh_files();
  bench::write_planned_rows_as_table(relative, database, "literal");
}

void compare(const std::string& database, const char* what, const std::function<void(BenchRun&)>& work) {
  double best[2] = {1e300, 1e300};
  for (int round = 0; round < 5; ++round) {
    for (int kind = 0; kind < 2; ++kind) {
      fresh_files();
      BenchRun bench(database, kind == 0 ? "relative" : "literal");
      best[kind] = std::min(best[kind], timed_ms([&] { work(bench); }));
    }
  }
  std::printf("%s, 20 000 rows over 500 files: computed (op mul) %.0f ms, literal %.0f ms; ratio %.2f (goal 1.2)\n",
              what, best[0], best[1], best[0] / best[1]);
}

}  // namespace
}  // namespace kelvane

int main(int argc, char** argv) {
  std::string dir = "/tmp";
  bool whole_run = true;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--dir" && i + 1 < argc) dir = argv[++i];
    if (argument == "--dry-run-only") whole_run = false;
  }
  std::filesystem::current_path(dir);
  const std::string database = (std::filesystem::path(dir) / "tables.sqlite").string();
  kelvane::write_tables(database);
  if (whole_run)
    kelvane::compare(database, "whole run, T=0", [](kelvane::BenchRun& bench) { bench.session().run(); });
  kelvane::compare(database, "dry run", [](kelvane::BenchRun& bench) {
    bench.session().dry_run([](const kelvane::RunRecord&) {});
  });
}
