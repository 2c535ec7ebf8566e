// Whole runs against what they cannot beat, as ratios from one run:
//   --big-file: 1 000 rows on one 50 MiB file already on disk with T=0,
//     backup included, against one durable copy of the file (dd bs=1M
//     conv=fsync); goal 1.2.
//   --many-files: one row on each of 500 and of 4 000 files in one folder,
//     T=0, backups included, against a small program making the same
//     durable replaces (the backup as a second name, the new file flushed
//     and renamed, the folder flushed) and nothing else; goal 1.5 at 4 000,
//     and the ratio at 4 000 at most 1.3 times the ratio at 500.
//   --queries: the run's reading of a SQLite table of 200 000 rows over
//     2 000 files without an index, against one full read of it; goal 2.
//   --dry-run: the dry run of the 20 000-row table `big` (500 files) in a
//     SQLite file, whole process, against reading the table with the
//     sqlite3 shell and the files with cat; goal 2.
// Usage: whole_run_bench --dir SCRATCH --kelvane PROGRAM
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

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

#include "child_process.h"
#include "connection_string.h"
#include "dataset.h"
#include "exec_sql.h"
#include "median.h"
#include "rewrite_waits.h"
#include "run_session.h"
#include "table.h"
#include "update_run.h"
#include "file_system.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::exec_sql;
using bench::median;

double elapsed_ms(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double best_ms(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) best = std::min(best, elapsed_ms(work));
  return best;
}

// Runs the table as the program does without a window, with T=0.
struct BenchRun : RunObserver {
  BenchRun(std::string database, std::string table) : database_(std::move(database)), table_(std::move(table)) {}
  RunTable table() {
    return {access_con,
            [this] {
              access_con.set_connection_string(build_connection_string(database_));
              access_con.Open();
            },
            [this] { return table_; }};
  }
  void go() { RunSession(table(), {}, system_files(), *this, waits, std::cout, nullptr).run(); }
  std::vector<FileRows> rows() {
    RunTable source = table();
    return read_change_table(source, open_table(source), {}, *this, system_files());
  }

  Connection access_con{system_files()};
  SleepWaits waits{std::chrono::milliseconds(0)};
  std::string database_;
  std::string table_;
};

double flush_ms(const fs::path& file);

void big_file(const fs::path& dir) {
  const fs::path file = dir / "big.par";
  {
    std::ofstream out(file, std::ios::binary);
    std::string line = "p 1.000 2.000 3.000 4.000 5.000 6.000 7.000 8.000 9.000\r\n";
    for (std::size_t size = 0; size < (std::size_t{50} << 20); size += line.size()) out << line;
  }
  const std::size_t lines = (std::size_t{50} << 20) / 58;
  std::string sql = "create table plan (fname text, line integer, item integer, cntnt text); begin;";
  for (int i = 0; i < 1000; ++i)
    sql += "insert into plan values ('" + file.string() + "', " + std::to_string(1 + i * (lines / 1000)) +
           ", " + std::to_string(1 + i % 9) + ", '" + std::to_string(i) + ".5');";
  exec_sql((dir / "big.sqlite").string(), sql + "commit;");
  const std::string dd = "dd if=" + file.string() + " of=" + (dir / "copy").string() +
                         " bs=1M conv=fsync status=none";
  // Already on disk, as a model's file is when a run starts.
  ::sync();
  const double clean_flush = flush_ms(file);
  // Taken in pairs, the run right after dd's copy, and the ratio pair by
  // pair: the disk of a shared machine drifts more than either differs.
  std::vector<double> runs;
  std::vector<double> copies;
  std::vector<double> ratios;
  for (int pair = 0; pair < 7; ++pair) {
    const double copy = elapsed_ms([&] { std::system(dd.c_str()); });
    const double run = elapsed_ms([&] {
      BenchRun bench((dir / "big.sqlite").string(), "plan");
      bench.go();
    });
    runs.push_back(run);
    copies.push_back(copy);
    ratios.push_back(run / copy);
  }
  std::printf("1 000 rows on a 50 MiB file on disk, T=0, backup included, median of 7 pairs: run %.0f ms; "
              "dd conv=fsync %.0f ms; ratio %.2f (goal 1.2; one durable write is the floor), "
              "spread %.2f to %.2f; fdatasync of the file on disk %.2f ms\n",
              median(runs), median(copies), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()), clean_flush);
}

// What the backup's flush of a file already on disk costs.
double flush_ms(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  const double took = elapsed_ms([&] { (void)::fdatasync(fd); });
  ::close(fd);
  return took;
}

void must(bool done, const char* what) {
  if (done) return;
  std::perror(what);
  std::exit(1);
}

// One file's turn as the run's design makes it, by hand: the folder's lock,
// the file flushed and given its backup's name (a temporary name renamed
// over the older backup), the folder flushed, the new content (item 1 of
// line 1 replaced) written to a file without a name, flushed, named,
// renamed over the file, the folder flushed. No listing, no checks.
void durable_turn(const fs::path& folder, int folder_fd, const std::string& name, const std::string& value) {
  must(::flock(folder_fd, LOCK_EX) == 0, "flock");
  const fs::path file = folder / name;
  const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  must(in >= 0 && ::fdatasync(in) == 0, "open");
  const fs::path temporary = folder / ".kvbakPROTO1";
  must(::link(file.c_str(), temporary.c_str()) == 0, "link");
  must(::rename(temporary.c_str(), (file.string() + ".bak").c_str()) == 0 && ::fsync(folder_fd) == 0, "rename");
  std::string bytes(1 << 16, '\0');
  const ssize_t got = ::read(in, bytes.data(), bytes.size());
  ::close(in);
  must(got >= 0, "read");
  bytes.resize(static_cast<std::size_t>(got));
  const std::size_t first = bytes.find(' ') + 1;
  bytes.replace(first, bytes.find(' ', first) - first, value);
  const int out = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  must(out >= 0 && ::write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
           ::fsync(out) == 0, "write");
  const fs::path named = folder / ".kvnewPROTO1";
  const std::string handle = "/proc/self/fd/" + std::to_string(out);
  must(::linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0, "linkat");
  ::close(out);
  must(::rename(named.c_str(), file.c_str()) == 0 && ::fsync(folder_fd) == 0, "rename");
  must(::flock(folder_fd, LOCK_UN) == 0, "unlock");
}

// Ratio of the run to the prototype, median of `pairs` pairs, for `count`
// one-row files in one folder.
double many_files_ratio(const fs::path& dir, int count, int pairs) {
  const fs::path folder = dir / ("many" + std::to_string(count));
  fs::create_directories(folder);
  std::string body;
  for (int line = 0; line < 10; ++line) body += "k 1.25 2.5 3.75\r\n";
  std::string sql = "create table plan (fname text, line integer, item integer, cntnt text); begin;";
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04d.par", i);
    names.emplace_back(name);
    std::ofstream(folder / name, std::ios::binary) << body;
    sql += "insert into plan values ('" + (folder / name).string() + "', 1, 1, '1.25');";
  }
  const std::string database = (dir / ("many" + std::to_string(count) + ".sqlite")).string();
  exec_sql(database, sql + "commit;");
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const auto prototype = [&] {
    for (const std::string& name : names) durable_turn(folder, folder_fd, name, "1.25");
  };
  prototype();  // every file with its backup, as in the pairs
  std::vector<double> ratios;
  std::vector<double> runs;
  for (int pair = 0; pair < pairs; ++pair) {
    ::sync();
    const double run = elapsed_ms([&] { BenchRun(database, "plan").go(); });
    ::sync();
    const double by_hand = elapsed_ms(prototype);
    runs.push_back(run);
    ratios.push_back(run / by_hand);
  }
  ::close(folder_fd);
  fs::remove_all(folder);
  std::printf("%d one-row files in one folder, T=0, backups included, median of %d pairs: run %.0f ms; "
              "ratio to the same durable replaces by hand %.2f, spread %.2f to %.2f\n",
              count, pairs, median(runs), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));
  return median(ratios);
}

void many_files(const fs::path& dir) {
  const double small = many_files_ratio(dir, 500, 7);
  const double large = many_files_ratio(dir, 4000, 5);
  std::printf("many files: ratio at 4 000 %.2f (goal 1.5), %.2f times the ratio at 500 (goal 1.3)\n", large,
              large / small);
}

void queries(const fs::path& dir) {
  const std::string db = (dir / "rows.sqlite").string();
  std::string sql = "create table plan (fname text, line integer, item integer, cntnt text); begin;";
  for (int i = 0; i < 200000; ++i)
    sql += "insert into plan values ('f" + std::to_string(i % 2000) + ".par', " +
           std::to_string(1 + (i * 7) % 100) + ", " + std::to_string(1 + i % 3) + ", '" + std::to_string(i) + "');";
  exec_sql(db, sql + "commit;");
  const double run = best_ms(3, [&] {
    BenchRun(db, "plan").rows();
  });
  const double table = best_ms(3, [&] {
    Connection connection{system_files()};
    connection.set_connection_string(build_connection_string(db));
    connection.Open();
    Table whole(connection, "plan");
    whole.Open();
  });
  std::printf("200 000 rows over 2 000 files, SQLite without an index: the run's queries %.0f ms; "
              "one full read of the table %.0f ms; ratio %.2f (goal 2)\n", run, table, run / table);
}

// `big` as a SQLite table (row i: file i div 40, line i mod 40 + 1, item
// i mod 3 + 1, i/4 with two decimals), so that the sqlite3 shell can read it.
void write_big_table(const fs::path& database) {
  exec_sql(database.string(),
           "create table big (fname text, line integer, item integer, cntnt text);"
           "with recursive n(i) as (select 0 union all select i + 1 from n where i < 19999) "
           "insert into big select printf('f%03d.txt', i / 40), i % 40 + 1, i % 3 + 1, "
           "printf('%d.%02d', i / 4, (i % 4) * 25) from n;");
}

// The dry run as a user starts it, whole process, against its inputs read
// once by the plainest tools: the table by the sqlite3 shell, the files by
// cat. In pairs, the ratio pair by pair: a shared machine drifts more
// between runs than the two differ.
void dry_run(const fs::path& dir, const std::string& kelvane) {
  // 40 lines of 3 items each are what `big` names; more lines follow.
  std::string body;
  for (int line = 0; line < 400; ++line) body += "k 1.25 2.5 3.75\r\n";
  for (int i = 0; i < 500; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.txt", i);
    std::ofstream(dir / name, std::ios::binary) << body;
  }
  write_big_table(dir / "big.sqlite");
  fs::current_path(dir);
  const std::vector<std::string> run = {kelvane, "--no-window", "GO", "--dry-run", "-q", "DB=big.sqlite", "CL=big"};
  const std::vector<std::string> read = {
      "sh", "-c", "sqlite3 big.sqlite 'select * from big' >/dev/null && cat f*.txt >/dev/null"};
  std::vector<double> runs;
  std::vector<double> reads;
  std::vector<double> ratios;
  for (int pair = 0; pair < 31; ++pair) {
    runs.push_back(bench::run_child(run).seconds);
    reads.push_back(bench::run_child(read).seconds);
    ratios.push_back(runs.back() / reads.back());
  }
  std::printf("dry run of `big` (20 000 rows, 500 files), whole process, median of 31 pairs: %.1f ms; "
              "reading its inputs once (sqlite3, cat) %.1f ms; ratio %.2f (goal 2), spread %.2f to %.2f\n",
              median(runs) * 1e3, median(reads) * 1e3, median(ratios),
              *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
}

}  // namespace
}  // namespace kelvane

int main(int argc, char** argv) {
  std::string dir = "/tmp";
  std::string program = "kelvane";
  std::vector<std::string> only;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--dir" && i + 1 < argc) dir = argv[++i];
    else if (argument == "--kelvane" && i + 1 < argc) program = argv[++i];
    else only.push_back(argument);
  }
  const auto wanted = [&](const char* name) { return only.empty() || std::ranges::count(only, name) > 0; };
  if (wanted("--big-file")) kelvane::big_file(dir);
  if (wanted("--many-files")) kelvane::many_files(dir);
  if (wanted("--queries")) kelvane::queries(dir);
  if (wanted("--dry-run")) kelvane::dry_run(dir, program);
}
