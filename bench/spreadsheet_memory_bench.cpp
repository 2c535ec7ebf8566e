// The peak memory of a run on workbooks that are small on disk and hold
// gigabytes once every cell is a copy: a 3 KB .ods of one 32 MiB cell
// repeated over 16 000 columns, and a 24 MiB .xlsx of one 24 MiB shared
// string in 16 380 cells. Each is run by the tool itself without a window;
// each must end with an error naming the file, under 600 MiB.
//   spreadsheet_memory_bench KELVANE
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "workbook_maker.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr long kMostKib = 600L << 10;

struct Outcome {
  int status = -1;
  long max_rss_kib = 0;
  std::string err;
};

Outcome run(const std::string& kelvane, const fs::path& folder, const std::string& book) {
  const fs::path err_file = folder / "stderr.txt";
  std::vector<std::string> args = {kelvane, "--no-window", "-C", folder.string(), "DB=" + book, "plan", "T=0", "GO"};
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    std::freopen(err_file.c_str(), "w", stderr);
    std::freopen("/dev/null", "w", stdout);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  Outcome outcome;
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.max_rss_kib = usage.ru_maxrss;
  outcome.err = kelvane::bench::read_whole(err_file);
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: spreadsheet_memory_bench KELVANE\n");
    return 2;
  }
  const fs::path folder = fs::temp_directory_path() / ("kelvane-memory-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  kelvane::bench::write_zip(folder / "repeated.ods", kelvane::bench::repeated_cell_ods());
  kelvane::bench::write_zip(folder / "shared.xlsx", kelvane::bench::shared_string_xlsx(), true);
  int failures = 0;
  for (const char* book : {"repeated.ods", "shared.xlsx"}) {
    const Outcome outcome = run(argv[1], folder, book);
    const bool named = outcome.err.find(book) != std::string::npos && outcome.err.find("needs more than") != std::string::npos;
    const bool ok = outcome.status == 1 && named && outcome.max_rss_kib < kMostKib;
    std::printf("%-14s %6ld KiB on disk  exit %d  peak %4ld MiB  %s\n", book,
                static_cast<long>(fs::file_size(folder / book) >> 10), outcome.status, outcome.max_rss_kib >> 10,
                ok ? "ok" : "FAIL");
    std::printf("  %s", outcome.err.c_str());
    failures += ok ? 0 : 1;
  }
  fs::remove_all(folder);
  return failures == 0 ? 0 : 1;
}
