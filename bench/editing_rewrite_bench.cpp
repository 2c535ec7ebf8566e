// Benchmark of one change row: the rewrite of a large file of numeric lines
// against `cp` of the same file and `sed -i` making the same one-line change,
// timed in the same run, and the rewrite's peak memory on a larger file.
// Run by bench/run_editing_bench.sh; prints ratios, since absolute times say
// little on a shared machine.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "charset.h"
#include "child_process.h"
#include "file_rewrite.h"
#include "median.h"
#include "rewrite_waits.h"
#include "utf.h"

namespace {

namespace fs = std::filesystem;
using kelvane::bench::ChildResult;
using kelvane::bench::median;
using kelvane::bench::run_child;
using kelvane::bench::self_path;
using kelvane::file_update;

// Shared by the sed command and the rewrite, so that both change the same item.
constexpr int kItem = 2;

// The sizes are in MiB; a memory size of 0 skips the memory measurement.
struct Options {
  fs::path dir = fs::temp_directory_path();
  std::uint64_t size_mib = 100;
  std::uint64_t memory_size_mib = 1024;
  int runs = 5;
  std::string line_end = "\r\n";  // --line-ends crlf|lf
};

// Writes `mib` MiB of lines of four numbers, each line ending in `line_end`,
// as a simulation model's parameter table would; returns the number of lines.
std::int64_t write_numeric_file(const fs::path& path, std::uint64_t mib,
                                const std::string& line_end) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // The fixed seed gives the same numbers on each call, so the files of two benchmark runs can be
  // compared.
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> value(-1000.0, 1000.0);
  char line[128];
  std::uint64_t written = 0;
  std::int64_t lines = 0;
  // Only whole lines are written, so the file ends less than one line past the size asked for. A
  // line is 45 characters and its line end, 47 bytes with CR LF, which makes about 2.23 million
  // lines in 100 MiB.
  for (; written < mib << 20; ++lines) {
    const int n = std::snprintf(line, sizeof line, "%8d %12.6f %12.6f %10.3f%s",
                                static_cast<int>(random() % 100000000), value(random),
                                value(random) / 1000, value(random) * 100, line_end.c_str());
    out.write(line, n);
    written += static_cast<std::uint64_t>(n);
  }
  return lines;
}


// The rewrite runs as a child of its own, so it pays for a process start as cp and sed do, and its
// peak memory is reported separately. The five arguments must stay in step with the check in main
// and the order rewrite_once takes them.
std::vector<std::string> rewrite_command(const fs::path& file, std::int64_t line) {
  return {self_path(), "--rewrite", file.string(), std::to_string(line), "7"};
}

std::vector<std::string> sed_command(const fs::path& file, std::int64_t line) {
  return {"sed", "-i", "-e", std::to_string(line) + "s/[-.0-9][-.0-9]*/7/" + std::to_string(kItem),
          file.string()};
}

void time_against_tools(const Options& options) {
  const fs::path file = options.dir / "kelvane_bench_100.txt";
  const fs::path copy = options.dir / "kelvane_bench_100_copy.txt";
  const std::int64_t lines = write_numeric_file(file, options.size_mib, options.line_end);
  // The middle line leaves about as much of the file to copy before the change as after it.
  const std::int64_t line = lines / 2;
  std::vector<double> cp, cp_sync, sed, rewrite;
  // The four commands alternate within each round, so that a change in the machine's load hits
  // them all alike.
  for (int run = 0; run < options.runs; ++run) {
    cp.push_back(run_child({"cp", file.string(), copy.string()}).seconds);
    // The word after the script becomes $0, so the two paths arrive as $1 and $2; quoted there,
    // they may contain spaces.
    cp_sync.push_back(run_child({"sh", "-c", "cp \"$1\" \"$2\" && sync \"$2\"", "sh",
                                 file.string(), copy.string()})
                          .seconds);
    sed.push_back(run_child(sed_command(file, line)).seconds);
    rewrite.push_back(run_child(rewrite_command(file, line)).seconds);
  }
  fs::remove(file);
  fs::remove(copy);
  std::printf("one change row on %llu MiB (%lld lines ending in %s, line %lld item %d), "
              "median of %d runs\n",
              static_cast<unsigned long long>(options.size_mib), static_cast<long long>(lines),
              options.line_end == "\n" ? "LF" : "CR LF", static_cast<long long>(line), kItem,
              options.runs);
  std::printf("  cp            %7.3f s\n", median(cp));
  std::printf("  cp + sync     %7.3f s   (the copy flushed to disk, as the rewrite does)\n",
              median(cp_sync));
  std::printf("  sed -i        %7.3f s\n", median(sed));
  std::printf("  kelvane       %7.3f s\n", median(rewrite));
  std::printf("  ratio kelvane / cp         %5.2f   (goal at most 2)\n", median(rewrite) / median(cp));
  std::printf("  ratio kelvane / cp + sync  %5.2f\n", median(rewrite) / median(cp_sync));
  std::printf("  ratio kelvane / sed -i     %5.2f   (goal at most 0.5)\n",
              median(rewrite) / median(sed));
}

// One run is enough, as this looks at a peak and not a time. The file is written line by line from
// a small buffer, so this process stays small and adds little to the figure of the child it
// spawns.
void measure_memory(const Options& options) {
  const fs::path file = options.dir / "kelvane_bench_large.txt";
  const std::int64_t lines = write_numeric_file(file, options.memory_size_mib, options.line_end);
  const ChildResult result = run_child(rewrite_command(file, lines / 2));
  fs::remove(file);
  std::printf("peak memory of the rewrite of %llu MiB: %.1f MiB   (goal under 32 MiB)\n",
              static_cast<unsigned long long>(options.memory_size_mib),
              static_cast<double>(result.max_rss_kib) / 1024);
}

// The child's side of rewrite_command. A failure must end in a nonzero status, since that is how
// run_child learns of it and stops the benchmark instead of timing a failed rewrite.
int rewrite_once(const char* file, const char* line, const char* text) {
  // Zero waits keep pauses out of the measured time.
  kelvane::SleepWaits no_pause{std::chrono::milliseconds(0)};
  try {
    file_update(kelvane::system_files(), file, std::atoi(line), kItem, kelvane::utf8_to_utf16(text), kelvane::num_chars,
                no_pause);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}

Options parse_options(int argc, char** argv) {
  Options options;
  // Options are read as pairs of name and value: a last name without a value is ignored, and so is
  // an unknown name together with its value. Any value of --line-ends other than lf means CR LF.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--dir") options.dir = argv[i + 1];
    else if (name == "--size-mib") options.size_mib = std::stoull(argv[i + 1]);
    else if (name == "--memory-size-mib") options.memory_size_mib = std::stoull(argv[i + 1]);
    else if (name == "--runs") options.runs = std::stoi(argv[i + 1]);
    else if (name == "--line-ends")
      options.line_end = std::string(argv[i + 1]) == "lf" ? "\n" : "\r\n";
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  // This comes before the options are parsed, or the child would start the whole benchmark again.
  // The count alone would not do, as two options with their values also make argc 5.
  if (argc == 5 && std::string(argv[1]) == "--rewrite")
    return rewrite_once(argv[2], argv[3], argv[4]);
  const Options options = parse_options(argc, argv);
  time_against_tools(options);
  if (options.memory_size_mib > 0) measure_memory(options);
  return 0;
}
