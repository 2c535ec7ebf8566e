// The update run's database work on `big` (20 000 rows, 500 files): connect,
// the name query and one change-row query per file, against one full read of
// that table. Prints the ratio; the goal is at most 3.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "access_file.h"
#include "connection.h"
#include "connection_string.h"
#include "median.h"
#include "query.h"
#include "table.h"
#include "file_system.h"

namespace kelvane {
namespace {

using bench::median;

using Clock = std::chrono::steady_clock;

double elapsed_ms(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class CountingSink : public TableRowSink {
 public:
  void begin(const std::vector<TableColumn>&) override {}
  void row(const std::vector<Value>&) override { ++rows; }
  std::size_t rows = 0;
};

// The file read alone: every row of `big` decoded from the Access file.
std::size_t scan_table(const std::string& path) {
  AccessFile file(system_files(), path);
  CountingSink sink;
  file.read_table(*file.find_table("big"), sink);
  return sink.rows;
}

// What the window shows for a table: connect and read all rows and columns.
std::size_t open_table(const std::string& path) {
  Connection connection{system_files()};
  connection.set_connection_string(build_connection_string(path));
  connection.Open();
  Table table(connection, "big");
  table.Open();
  return table.row_count();
}

// The update run's queries, read field by field as the run reads them.
std::size_t run_queries(const std::string& path) {
  Connection connection{system_files()};
  connection.set_connection_string(build_connection_string(path));
  connection.Open();
  connection.drop_loaded_tables();
  Query names(connection);
  Query changes(connection);
  names.set_sql_lines({" select distinct fname from  big"});
  names.Open();
  std::size_t rows = 0;
  for (names.First(); !names.Eof(); names.Next()) {
    const std::string fname = names.FieldByName("fname").AsString();
    changes.set_sql_lines({"select line, item, cntnt from big where fname = ? order by line, item"});
    changes.set_parameters({fname});
    changes.Open();
    for (changes.First(); !changes.Eof(); changes.Next()) {
      rows += changes.FieldByName("line").AsInteger() > 0;
      rows += changes.FieldByName("item").AsInteger() > 0;
      rows += !changes.FieldByName("cntnt").AsString().empty();
    }
  }
  return rows / 3;
}

int run(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "tests/data/params.mdb";
  const int repeats = argc > 2 ? std::stoi(argv[2]) : 11;
  if (scan_table(path) != 20000 || open_table(path) != 20000 || run_queries(path) != 20000) {
    std::fprintf(stderr, "big does not hold its 20000 rows in %s\n", path.c_str());
    return 1;
  }
  // Interleaved, so that a change in the machine's load hits all three alike.
  std::vector<double> scan_times, table_times, run_times;
  for (int i = 0; i < repeats; ++i) {
    scan_times.push_back(elapsed_ms([&] { scan_table(path); }));
    table_times.push_back(elapsed_ms([&] { open_table(path); }));
    run_times.push_back(elapsed_ms([&] { run_queries(path); }));
  }
  const double scan = median(scan_times);
  const double table = median(table_times);
  const double queries = median(run_times);
  std::printf("%s, median of %d runs:\n", path.c_str(), repeats);
  std::printf("  read of big from the file (libmdb scan)     %8.1f ms\n", scan);
  std::printf("  connect + open table big (all rows)        %8.1f ms\n", table);
  std::printf("  connect + name query + 500 change queries  %8.1f ms\n", queries);
  std::printf("ratio run / table open: %.2f (goal <= 3)\n", queries / table);
  std::printf("ratio run / file read:  %.2f\n", queries / scan);
  return 0;
}

}  // namespace
}  // namespace kelvane

int main(int argc, char** argv) { return kelvane::run(argc, argv); }
