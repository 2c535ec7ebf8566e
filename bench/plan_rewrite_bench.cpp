// Benchmark of the one-pass rewrite of many rows: 1 000 change rows on one
// file of 20 000 numeric lines against `sed -i` making the same 1 000 edits
// in one pass, and the peak memory of editing an item near the end of a
// single 1 GiB line (one row, and two rows through the plan). Run by
// bench/run_plan_bench.sh; prints ratios measured in one run.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "charset.h"
#include "child_process.h"
#include "file_rewrite.h"
#include "file_update_rows.h"
#include "median.h"
#include "rewrite_waits.h"
#include "utf.h"

namespace {

namespace fs = std::filesystem;
using kelvane::bench::ChildResult;
using kelvane::bench::median;
using kelvane::bench::run_child;
using kelvane::bench::self_path;

// Times one rewrite of many rows against sed and measures the peak memory of editing a very long
// line. The program plays two parts: called with benchmark options it prepares files and reports
// figures, and called with --rewrite or --rows it is the child that makes the edits, so that each
// measurement covers a process of its own. Rows pass from parent to child through a text file, and
// the sed script is written from the same rows so that the two results can be compared byte for
// byte.
struct Options {
  fs::path dir = fs::temp_directory_path();
  int lines = 20000;
  int rows = 1000;
  // 0 leaves out the memory measurement.
  std::uint64_t line_mib = 1024;
  // At least 1, since median() reads the middle element of the list of times.
  int runs = 5;
};

// Lines of six numbers ending in CR LF, about 75 bytes each.
void write_numeric_file(const fs::path& path, int lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // The fixed seed gives the same file on every run with the same standard library, so figures
  // from separate runs stay comparable.
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> value(-1000.0, 1000.0);
  char line[160];
  for (int i = 0; i < lines; ++i) {
    const int n = std::snprintf(line, sizeof line, "%8d %12.6f %12.6f %10.3f %12.4f %14.2f\r\n",
                                static_cast<int>(random() % 100000000), value(random),
                                value(random) / 1000, value(random) * 100, value(random),
                                value(random) / 10);
    out.write(line, n);
  }
}

// Line and item count from 1. The text must not be empty or hold white space, because rewrite_rows
// reads the fields back with >>.
struct Row {
  int line;
  int item;
  std::string text;
};

// Lines fall in 1 to options.lines and items in 1 to 6, the numbers on each line. Texts are plain
// decimals, such as 14.286 from 100 / 7, so an edit swaps one number for one number and the item
// positions of later rows stay valid. The same item may be drawn twice; the order of the rows then
// matters.
std::vector<Row> random_rows(const Options& options) {
  std::mt19937 random(7);
  std::vector<Row> rows;
  for (int i = 0; i < options.rows; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(random() % 100000) / 7);
    rows.push_back({1 + static_cast<int>(random() % options.lines),
                    1 + static_cast<int>(random() % 6), text});
  }
  return rows;
}

// One row a line, "line item text", for the child that applies them.
void write_rows(const fs::path& path, const std::vector<Row>& rows) {
  std::ofstream out(path, std::ios::trunc);
  for (const Row& row : rows) out << row.line << ' ' << row.item << ' ' << row.text << '\n';
}

// The same edits as one sed script: "Ls/[-.0-9]\+/NEW/I" edits the I-th
// maximal run of those characters on line L, in script order.
void write_sed_script(const fs::path& path, const std::vector<Row>& rows) {
  // Row {12, 3, "14.286"} becomes 12s/[-.0-9]\+/14.286/3. The texts hold only digits and a point,
  // so nothing needs escaping in the replacement.
  std::ofstream out(path, std::ios::trunc);
  for (const Row& row : rows)
    out << row.line << "s/[-.0-9]\\+/" << row.text << '/' << row.item << '\n';
}


// Holds the whole file in memory, which suits the small files compared here but not the long
// single line.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void time_against_sed(const Options& options) {
  const fs::path original = options.dir / "plan_bench.txt";
  const fs::path by_kelvane = options.dir / "plan_bench_kelvane.txt";
  const fs::path by_sed = options.dir / "plan_bench_sed.txt";
  const fs::path rows_file = options.dir / "plan_bench_rows.txt";
  const fs::path script = options.dir / "plan_bench.sed";
  write_numeric_file(original, options.lines);
  const std::vector<Row> rows = random_rows(options);
  write_rows(rows_file, rows);
  write_sed_script(script, rows);
  std::vector<double> kelvane, sed, sed_sync;
  // The three variants take turns within each round, so that a slow spell of the machine is spread
  // over them all.
  for (int run = 0; run < options.runs; ++run) {
    // Every variant edits in place and needs an untouched copy; the copying happens outside the
    // timed child.
    fs::copy_file(original, by_sed, fs::copy_options::overwrite_existing);
    sed.push_back(run_child({"sed", "-i", "-f", script.string(), by_sed.string()}).seconds);
    fs::copy_file(original, by_sed, fs::copy_options::overwrite_existing);
    // The second "sh" fills $0, which makes the script $1 and the file $2.
    sed_sync.push_back(run_child({"sh", "-c", "sed -i -f \"$1\" \"$2\" && sync \"$2\"", "sh",
                                  script.string(), by_sed.string()})
                           .seconds);
    fs::copy_file(original, by_kelvane, fs::copy_options::overwrite_existing);
    kelvane.push_back(
        run_child({self_path(), "--rows", by_kelvane.string(), rows_file.string()}).seconds);
  }
  // Compares the copies left by the last round; by_sed then holds the result of the variant with
  // sync.
  const bool same = read_all(by_kelvane) == read_all(by_sed);
  std::printf("%d rows on one file of %d lines (%.2f MB), median of %d runs\n", options.rows,
              options.lines, static_cast<double>(fs::file_size(original)) / 1e6, options.runs);
  std::printf("  sed -i -f script   %7.3f s\n", median(sed));
  std::printf("  sed -i + sync      %7.3f s   (flushed to disk, as the rewrite is)\n",
              median(sed_sync));
  std::printf("  kelvane one pass   %7.3f s\n", median(kelvane));
  std::printf("  ratio kelvane / sed -i          %5.2f   (goal below 1)\n",
              median(kelvane) / median(sed));
  std::printf("  ratio kelvane / sed -i + sync   %5.2f\n", median(kelvane) / median(sed_sync));
  std::printf("  same bytes as sed: %s\n", same ? "yes" : "NO");
  for (const fs::path& path : {original, by_kelvane, by_sed, rows_file, script}) fs::remove(path);
}

// One line of numbers, `mib` MiB long, ending in CR LF; returns its item count.
std::int64_t write_single_line(const fs::path& path, std::uint64_t mib) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block;
  // Each item is four bytes, so 262 144 of them fill the block to exactly 1 MiB and blocks can
  // follow each other without splitting an item.
  for (int i = 0; block.size() < (std::size_t{1} << 20); ++i) block += "1.5 ";
  block.resize(std::size_t{1} << 20);  // a multiple of 4: whole items
  for (std::uint64_t i = 0; i < mib; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
  out.write("\r\n", 2);
  // 1024 MiB gives 268 435 456 items, which still fits the int that the rows use.
  return static_cast<std::int64_t>(mib) * (std::int64_t{1} << 20) / 4;
}

// Needs a line of at least 1 MiB, which main sees to, as the item numbers are counted back from
// the end. The parent writes the line block by block and takes the peaks from the two children.
void measure_memory(const Options& options) {
  const fs::path file = options.dir / "plan_bench_line.txt";
  const fs::path rows_file = options.dir / "plan_bench_line_rows.txt";
  const std::int64_t items = write_single_line(file, options.line_mib);
  const std::string near_end = std::to_string(items - 1);
  const ChildResult one =
      run_child({self_path(), "--rewrite", file.string(), "1", near_end, "2.5"});
  write_rows(rows_file,
             {{1, static_cast<int>(items - 2), "7"}, {1, static_cast<int>(items - 1), "8"}});
  // Works on the file the first child has already edited. Putting 2.5 for 1.5 left the number of
  // items as it was, so the positions still hold.
  const ChildResult two = run_child({self_path(), "--rows", file.string(), rows_file.string()});
  fs::remove(file);
  fs::remove(rows_file);
  std::printf("one line of %llu MiB, items near its end (goal under 64 MiB)\n",
              static_cast<unsigned long long>(options.line_mib));
  std::printf("  peak memory, one row (file_update)          %6.1f MiB\n",
              static_cast<double>(one.max_rss_kib) / 1024);
  std::printf("  peak memory, two rows (plan and one pass)   %6.1f MiB\n",
              static_cast<double>(two.max_rss_kib) / 1024);
}

// Takes its arguments as they stand on the child's command line. An exception becomes a message
// and exit status 1.
int rewrite_once(const char* file, const char* line, const char* item, const char* text) {
  kelvane::SleepWaits no_pause{std::chrono::milliseconds(0)};
  try {
    kelvane::file_update(kelvane::system_files(), file, std::atoi(line), std::atoi(item), kelvane::utf8_to_utf16(text),
                         kelvane::num_chars, no_pause);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}

int rewrite_rows(const char* file, const char* rows_file) {
  // Collects the rows in file order and stops at the first record that does not read as two
  // numbers and a word.
  std::vector<kelvane::LineChange> rows;
  std::ifstream in(rows_file);
  int line = 0;
  int item = 0;
  std::string text;
  while (in >> line >> item >> text) rows.push_back({line, item, kelvane::utf8_to_utf16(text)});
  // Built with 0 ms, because the parent times this whole child.
  kelvane::SleepWaits no_pause{std::chrono::milliseconds(0)};
  try {
    kelvane::file_update_rows(kelvane::system_files(), file, rows, kelvane::num_chars, no_pause);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}

// Reads names and values in pairs. An unknown name is skipped together with its value, and a last
// argument without a partner is ignored.
Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--dir") options.dir = argv[i + 1];
    else if (name == "--rows-count") options.rows = std::stoi(argv[i + 1]);
    else if (name == "--line-mib") options.line_mib = std::stoull(argv[i + 1]);
    else if (name == "--runs") options.runs = std::stoi(argv[i + 1]);
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  // The child calls are told apart by the exact number of arguments as well as the name, and come
  // before the options: the program, --rewrite, file, line, item and text make 6.
  if (argc == 6 && std::string(argv[1]) == "--rewrite")
    return rewrite_once(argv[2], argv[3], argv[4], argv[5]);
  if (argc == 4 && std::string(argv[1]) == "--rows") return rewrite_rows(argv[2], argv[3]);
  const Options options = parse_options(argc, argv);
  time_against_sed(options);
  if (options.line_mib > 0) measure_memory(options);
  // The status is 0 even when a goal is missed or the bytes differ from sed's; those results are
  // only printed.
  return 0;
}
