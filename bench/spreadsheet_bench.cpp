// A dry run of a 100 000-row change table kept in an .xlsx workbook (shared
// strings for the file names, numbers in "0.00" for the new texts) against
// the same rows in a CSV file: the ratio of their median times (the goal is
// at most 3) and the workbook run's peak memory (the goal is under 200 MiB).
//   spreadsheet_bench KELVANE [repeats]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "workbook_maker.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using kelvane::bench::xlsx_parts;

constexpr int kFiles = 1000;
constexpr int kLinesPerFile = 100;  // 100 000 rows: one per line of each file

struct Run {
  double seconds = 0;
  long max_rss_kib = 0;
};

// The child's output goes to /dev/null: the dry run prints a line per row.
Run run_quietly(std::vector<std::string> args) {
  // The pointers lead into args, which must stay unchanged until execve has used them; execve
  // needs the null pointer as the end of the list.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  // fork, not posix_spawn: the child's peak memory is then its own.
  const pid_t pid = ::fork();
  // The child calls only open, dup2 and execve. If execve fails it leaves with 127, which the
  // parent reports as a failed run.
  if (pid == 0) {
    const int null_out = ::open("/dev/null", O_WRONLY);
    ::dup2(null_out, 1);
    ::dup2(null_out, 2);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  int status = 0;
  // wait4 fills this with the usage of this one child; getrusage with RUSAGE_CHILDREN would give
  // the largest peak of all children so far.
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  // One failed run ends the benchmark, as its time would mean nothing. The number printed is the
  // raw wait status: exit code 1 shows as 256.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
    std::exit(1);
  }
  return {took.count(), usage.ru_maxrss};
}

std::string file_name(int file) {
  char name[32];
  std::snprintf(name, sizeof name, "f%04d.par", file);
  return name;
}

double cntnt(int file, int line) { return file + line / 4.0; }

void write_parameter_files(const fs::path& folder) {
  std::string text;
  // All files get the same 100 lines, so each table row names a line that exists.
  for (int line = 1; line <= kLinesPerFile; ++line) text += "p" + std::to_string(line) + " 1.00 2 3\r\n";
  for (int file = 0; file < kFiles; ++file) std::ofstream(folder / file_name(file), std::ios::binary) << text;
}

void write_csv(const fs::path& path) {
  std::string csv = "fname,line,item,cntnt\r\n";
  char value[32];
  for (int file = 0; file < kFiles; ++file) {
    for (int line = 1; line <= kLinesPerFile; ++line) {
      std::snprintf(value, sizeof value, "%.2f", cntnt(file, line));
      csv += file_name(file) + "," + std::to_string(line) + ",1," + value + "\r\n";
    }
  }
  std::ofstream(path, std::ios::binary) << csv;
}

void write_xlsx(const fs::path& path) {
  // The four headings come first, so file n is string 4 + n: f0010.par has index 14. The cells
  // written below rely on this order.
  std::vector<std::string> shared = {"fname", "line", "item", "cntnt"};
  for (int file = 0; file < kFiles; ++file) shared.push_back(file_name(file));
  std::string rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                     "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>";
  // Row 1 holds the headings; the increment before use makes the first data row 2 and the last one
  // 100001.
  std::size_t row = 1;
  char value[32];
  for (int file = 0; file < kFiles; ++file) {
    for (int line = 1; line <= kLinesPerFile; ++line) {
      const std::string r = std::to_string(++row);
      std::snprintf(value, sizeof value, "%.17g", cntnt(file, line));
      // Appended piece by piece: 100 000 rows of temporaries would cost.
      rows.append("<row r=\"").append(r).append("\"><c r=\"A").append(r).append("\" t=\"s\"><v>");
      rows.append(std::to_string(4 + file)).append("</v></c><c r=\"B").append(r).append("\"><v>");
      rows.append(std::to_string(line)).append("</v></c><c r=\"C").append(r).append("\"><v>1</v></c><c r=\"D");
      rows.append(r).append("\" s=\"1\"><v>").append(value).append("</v></c></row>");
    }
  }
  kelvane::bench::write_zip(path, xlsx_parts(rows, shared));
}

// Dry runs leave the files as they are, so each repeat sees the same input. The run at size / 2
// after sorting is the slower of the middle two for an even count; repeats must be at least 1.
Run median_run(const std::string& kelvane, const fs::path& folder, const std::string& table, int repeats) {
  std::vector<Run> runs;
  runs.reserve(static_cast<std::size_t>(repeats));
  for (int i = 0; i < repeats; ++i) {
    runs.push_back(run_quietly({kelvane, "--no-window", "-C", folder.string(), "DB=" + table, "CL=plan", "T=0",
                                "--dry-run", "GO"}));
  }
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  Run median = runs[runs.size() / 2];
  // The time stays that of the median run, but the memory becomes the largest of all runs, so the
  // peak goal is held against the worst one.
  for (const Run& run : runs) median.max_rss_kib = std::max(median.max_rss_kib, run.max_rss_kib);
  return median;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s KELVANE [repeats]\n", argv[0]);
    return 2;
  }
  // execve does not search PATH, and the tool is given another folder to work in, so its path is
  // made absolute first.
  const std::string kelvane = fs::absolute(argv[1]).string();
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  // The process id keeps two benchmarks running at the same time apart.
  const fs::path folder = fs::temp_directory_path() / ("spreadsheet-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  write_parameter_files(folder);
  write_csv(folder / "plan.csv");
  write_xlsx(folder / "plan.xlsx");
  const Run csv = median_run(kelvane, folder, "plan.csv", repeats);
  const Run xlsx = median_run(kelvane, folder, "plan.xlsx", repeats);
  std::printf("100 000 rows, %d files, dry run, median of %d: CSV %.2f s (%.1f MiB), .xlsx %.2f s (%.1f MiB, file %.1f MiB)\n",
              kFiles, repeats, csv.seconds, static_cast<double>(csv.max_rss_kib) / 1024, xlsx.seconds,
              static_cast<double>(xlsx.max_rss_kib) / 1024,
              static_cast<double>(fs::file_size(folder / "plan.xlsx")) / (1 << 20));
  std::printf(".xlsx / CSV: %.2f (goal: at most 3); .xlsx peak memory %.1f MiB (goal: under 200)\n",
              xlsx.seconds / csv.seconds, static_cast<double>(xlsx.max_rss_kib) / 1024);
  fs::remove_all(folder);
  // Both goals decide the exit status. If the CSV takes 0.25 s, the workbook may take 0.75 s; its
  // peak must stay below 204800 KiB.
  return xlsx.seconds <= 3 * csv.seconds && xlsx.max_rss_kib < 200L * 1024 ? 0 : 1;
}
