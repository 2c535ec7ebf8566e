// Keyed rows against the same rows written as line and item, as a ratio
// from one run: 1 000 rows, each naming its value by key, on one file of
// 2 MiB, against the ordinary rows the keys resolve to. Each run starts from
// the fresh file without a .bak, with T=0, so both make the backup and
// rewrite the file once. Measured in pairs (the order alternating), quoted
// as the median of the pairs' ratios; goal 1.1. The dry runs alone, where the
// one pass that finds the keys weighs most, are compared too.
// Usage: keyed_rows_bench --dir SCRATCH [--pairs N]
#include <chrono>
#include <cstdio>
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
#include "median.h"
#include "rewrite_waits.h"
#include "run_observer.h"
#include "run_request.h"
#include "run_session.h"
#include "update_run.h"
#include "file_system.h"
#include "key_scan.h"
#include "line_reader.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::exec_sql;

constexpr int kKeys = 1000;
constexpr int kLinesPerKey = 40;  // about 2 MiB in all
const char* const kFile = "model.nml";

using bench::BenchRun;
using bench::timed_ms;

std::string key_name(int key) {
  char name[16];
  std::snprintf(name, sizeof name, "p%04d", key);
  return name;
}

// Keys among lines of values, names and comments, as a long namelist or
// parameter list holds them: every line is one the scan must look at.
std::string file_bytes() {
  std::string bytes = "&params\n";
  for (int key = 0; key < kKeys; ++key) {
    bytes += " " + key_name(key) + " = 1.25, 2.50  ! the value of parameter " + std::to_string(key) + "\n";
    for (int line = 1; line < kLinesPerKey; ++line)
      bytes += "   0.5 1.5 2.5 3.5 | filler_" + std::to_string(line) + " : 'quoted = text' # note\n";
  }
  return bytes + "/\n";
}

void fresh_file(const std::string& bytes) {
  std::ofstream(kFile, std::ios::binary) << bytes;
  fs::remove(std::string(kFile) + ".bak");
}

void write_tables(const std::string& database, const std::string& bytes) {
  std::string sql = "begin; create table keyed (fname text, line integer, item integer, cntnt text, key text);";
  for (int key = 0; key < kKeys; ++key)
    sql += "insert into keyed values ('" + std::string(kFile) + "', 0, 2, '9.75', '" + key_name(key) + "');";
  exec_sql(database, sql + "commit;");
  // The ordinary table names the lines and items the keys resolve to.
  BenchRun keyed(database, "keyed");
  fresh_file(bytes);
  bench::write_planned_rows_as_table(keyed, database, "ordinary");
}

void compare(const std::string& database, const std::string& bytes, int pairs, const char* what,
             const std::function<void(BenchRun&)>& work) {
  std::vector<double> ratios;
  std::vector<double> times[2];
  for (int pair = 0; pair < pairs; ++pair) {
    double ms[2] = {0, 0};
    for (int turn = 0; turn < 2; ++turn) {
      const int kind = (pair + turn) % 2;  // which goes first alternates
      fresh_file(bytes);
      BenchRun bench(database, kind == 0 ? "keyed" : "ordinary");
      ms[kind] = timed_ms([&] { work(bench); });
      times[kind].push_back(ms[kind]);
    }
    ratios.push_back(ms[0] / ms[1]);
  }
  std::printf("%s, %d rows on one file of %.1f MiB, %d pairs: keyed %.1f ms, ordinary %.1f ms (medians); "
              "median ratio %.3f (goal 1.1)\n",
              what, kKeys, static_cast<double>(bytes.size()) / (1 << 20), pairs, bench::median(times[0]),
              bench::median(times[1]), bench::median(ratios));
}

// What the keys cost of a dry run: the read of the file's lines, then the
// same read with the scan of every key.
void time_the_scan(const std::string& bytes, int pairs) {
  fresh_file(bytes);
  std::vector<KeyedAddress> addresses;
  addresses.reserve(kKeys);
  for (int key = 0; key < kKeys; ++key) addresses.push_back({key_name(key), "", 0, 2});
  const auto read = [&](bool scanned) {
    KeyScan scan(addresses, KeyScan::NamesPass::kSecond);  // as the run scans
    LineReader in(open_for_reading(system_files(), kFile, "parameter file"), kFile, "parameter file");
    while (!in.at_end()) {
      const std::string line = in.read_line();
      if (scanned) scan.take_line(line);
    }
    if (scanned) scan.finish();
  };
  std::vector<double> lines;
  std::vector<double> keys;
  for (int pair = 0; pair < pairs; ++pair) {
    lines.push_back(timed_ms([&] { read(false); }));
    keys.push_back(timed_ms([&] { read(true); }));
  }
  std::printf("the read of the lines alone %.2f ms, with the scan of %d keys %.2f ms (medians)\n",
              bench::median(lines), kKeys, bench::median(keys));
}

}  // namespace
}  // namespace kelvane

int main(int argc, char** argv) {
  std::string dir = "/tmp";
  int pairs = 11;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--dir" && i + 1 < argc) dir = argv[++i];
    if (argument == "--pairs" && i + 1 < argc) pairs = std::stoi(argv[++i]);
  }
  std::filesystem::current_path(dir);
  const std::string database = (std::filesystem::path(dir) / "tables.sqlite").string();
  const std::string bytes = kelvane::file_bytes();
  kelvane::write_tables(database, bytes);
  kelvane::compare(database, bytes, pairs, "whole run, T=0", [](kelvane::BenchRun& bench) { bench.session().run(); });
  kelvane::compare(database, bytes, pairs, "dry run", [](kelvane::BenchRun& bench) {
    bench.session().dry_run([](const kelvane::RunRecord&) {});
  });
  kelvane::time_the_scan(bytes, pairs);
}
