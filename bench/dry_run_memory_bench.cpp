// The peak memory of a dry run of 1 000 000 change rows over 1 000 files,
// the table in a SQLite file: bounded by the files, not the rows (goal
// 150 MiB). The peak is the child's own, as wait4 reports it; the output
// goes to a file whose size is printed, so that two builds can be compared.
// Usage: dry_run_memory_bench --dir SCRATCH --kelvane PROGRAM [--rows N] [--keep-output FILE]
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "exec_sql.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 1000;

// Row i: file i mod 1000 (so that every file's rows are spread over the
// whole table, as a table written by run rather than by file has them),
// line i div 3000 + 1, item (i div 1000) mod 3 + 1: each item once.
void write_table(const fs::path& database, long rows) {
  bench::exec_sql(database.string(),
           "create table plan (fname text, line integer, item integer, cntnt text);"
           "with recursive n(i) as (select 0 union all select i + 1 from n where i < " +
               std::to_string(rows - 1) +
               ") insert into plan select printf('f%03d.txt', i % 1000), i / 3000 + 1, (i / 1000) % 3 + 1, "
               " printf('%d.%02d', i / 4, (i % 4) * 25) from n;");
}

void write_files(const fs::path& dir) {
  std::string body;
  for (int line = 0; line < 400; ++line) body += "k 1.25 2.5 3.75\r\n";
  for (int i = 0; i < kFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.txt", i);
    std::ofstream(dir / name, std::ios::binary) << body;
  }
}

}  // namespace
}  // namespace kelvane

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  fs::path dir = "/tmp";
  std::string program = "kelvane";
  std::string kept;
  long rows = 1000000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string argument = argv[i];
    if (argument == "--dir") dir = argv[i + 1];
    else if (argument == "--kelvane") program = argv[i + 1];
    else if (argument == "--rows") rows = std::stol(argv[i + 1]);
    else if (argument == "--keep-output") kept = argv[i + 1];
  }
  kelvane::write_files(dir);
  kelvane::write_table(dir / "plan.sqlite", rows);
  fs::current_path(dir);
  const fs::path output = kept.empty() ? dir / "dry-run.out" : fs::absolute(kept);
  // exec: the shell only redirects, and the peak measured is the program's.
  const kelvane::bench::ChildResult run = kelvane::bench::run_child(
      {"sh", "-c", "exec \"$0\" --no-window GO --dry-run DB=plan.sqlite CL=plan >\"$1\" 2>&1", program, output.string()});
  const double peak_mib = static_cast<double>(run.max_rss_kib) / 1024.0;
  std::printf("dry run of %ld rows over %d files (SQLite): peak %.1f MiB (goal under 150), %.0f bytes a row; "
              "%.1f s; output %ju bytes\n",
              rows, kelvane::kFiles, peak_mib, peak_mib * 1048576.0 / static_cast<double>(rows), run.seconds,
              static_cast<std::uintmax_t>(fs::file_size(output)));
  return peak_mib < 150 ? 0 : 1;
}
