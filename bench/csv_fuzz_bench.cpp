// Thousands of damaged and hostile CSV change tables, each run by the tool
// itself without a window in a folder of its own: counts the crashes, the
// runs that take longer than the hang limit, the parameter files changed by
// a run that failed, and the peak memory of any run.
//   csv_fuzz_bench KELVANE [cases] [seed]
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Draws change tables from one seeded generator, runs the given program on each in a folder
// rebuilt from scratch, and judges the run by its wait status, its resource usage and the
// parameter files it left. For each case main takes a table from Generator, prepare_folder lays it
// out, and run_case forks, times and reaps the child. All draws share one random engine, so case
// 17 comes out the same only when cases 0 to 16 are drawn before it with the same seed. The
// process returns 0 when the crash, hang and changed-file counts are all zero and the peak stays
// under 600 MiB.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kHangLimit = std::chrono::seconds(30);
const char* const kParameterText = "a 1 2 3\r\nb 4.5 -6 7e3\r\n";
const char* const kParameterFiles[] = {"p0.par", "p1.par", "sub/p2.par"};

struct CaseTable {
  std::string kind;      // which generator made it
  std::string name;      // the table's file name
  std::string bytes;     // empty with `special` set
  std::string special;   // "fifo", "zero": not a regular file
};

struct Outcome {
  int exit_status = -1;  // -1: ended by a signal
  int signal = 0;
  // Set just before SIGKILL is sent, so that main can tell that signal from a crash of the
  // program's own.
  bool hung = false;
  double seconds = 0;
  long max_rss_kib = 0;
};

// A file that cannot be opened reads as an empty string, so a parameter file that a run deleted
// also differs from kParameterText and is counted as changed.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  // Out of four indexes one gives a mutated table, one a hostile one and two a named one. The
  // hostile counter is index / 4, so index 1 gives case 0, index 5 case 1, and all 24 have come up
  // once index 93 is done.
  CaseTable make(std::size_t index) {
    switch (index % 4) {
      case 0: return mutated();
      case 1: return hostile(index / 4);
      default: return random_table();
    }
  }

 private:
  // Uniform over 0 to n - 1. Zero is handled apart because n - 1 would wrap to the largest size_t.
  std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  std::string valid_table(std::size_t rows) {
    std::string bytes = "fname,line,item,cntnt\r\n";
    for (std::size_t i = 0; i < rows; ++i) {
      bytes += std::string(kParameterFiles[below(3)]) + "," + std::to_string(1 + below(2)) + "," +
               std::to_string(1 + below(3)) + "," + std::to_string(below(1000)) + "." + std::to_string(below(10)) +
               "\r\n";
    }
    return bytes;
  }

  // Bytes a hostile writer likes: quotes, separators, line ends, NUL, bytes
  // that are not UTF-8, a byte-order mark.
  std::string nasty_bytes() {
    // The NUL is built with a count, since a literal holding just a NUL would convert to an empty
    // string.
    static const std::string kPieces[] = {"\"", ",", "\r", "\n", "\r\n", std::string(1, '\0'), "\t", ";", "\xFF\xFE",
                                          "\xEF\xBB\xBF", "\"\"", "\\", "%", "'", "-", "1e308", "99999999999", "\x1A"};
    std::string bytes;
    for (std::size_t n = 1 + below(4); n > 0; --n) bytes += kPieces[below(std::size(kPieces))];
    return bytes;
  }

  CaseTable mutated() {
    std::string bytes = valid_table(1 + below(20));
    for (std::size_t n = 1 + below(6); n > 0; --n) {
      // The position may equal the size, which insert, erase, substr and resize accept as the end;
      // only the byte overwrite in case 0 has to leave it out.
      const std::size_t at = below(bytes.size() + 1);
      switch (below(5)) {
        case 0: if (at < bytes.size()) bytes[at] = static_cast<char>(below(256)); break;
        case 1: bytes.insert(at, nasty_bytes()); break;
        case 2: bytes.erase(at, below(10)); break;
        case 3: bytes.insert(at, bytes.substr(at, below(40))); break;
        default: bytes.resize(at); break;
      }
    }
    return {"mutated", "changes.csv", bytes, ""};
  }

  CaseTable random_table() {
    static const char* const kNames[] = {"changes.csv", "case.csv", "order.csv", "select.csv", "we[ir]d;drop.csv",
                                         "x\" or 1=1 --.csv", "run 1.tsv", "ümlaut.csv"};
    const std::string name = kNames[below(std::size(kNames))];
    std::string bytes = valid_table(below(30));
    if (name.ends_with(".tsv")) std::replace(bytes.begin(), bytes.end(), ',', '\t');
    if (below(2) == 0) bytes.insert(below(bytes.size() + 1), nasty_bytes());
    return {"named", name, bytes, ""};
  }

  CaseTable hostile(std::size_t which) {
    const std::string header = "fname,line,item,cntnt\n";
    // The number wraps, so the list repeats for as long as cases are asked for. Only the 100 000
    // rows and the binary table draw from random_ and differ from round to round.
    switch (which % 24) {
      case 0: return {"wide header", "changes.csv", [] {
                        std::string h = "fname,line,item,cntnt";
                        for (int i = 0; i < 100000; ++i) h += ",c" + std::to_string(i);
                        return h + "\n";
                      }(), ""};
      // This makes 1995 columns: the four known ones, 1989 with empty names, then x and X, which
      // differ only in case.
      case 1: return {"header twice wide", "changes.csv", "fname,line,item,cntnt" + std::string(1990, ',') + "x,X\n", ""};
      case 2: return {"line of commas", "changes.csv", header + std::string(20u << 20, ',') + "\n", ""};
      case 3: return {"value of 20 MiB", "changes.csv", header + "p0.par,1,1," + std::string(20u << 20, '7') + "\n", ""};
      // A run that held this whole table in memory would already miss the 600 MiB limit that main
      // applies to the peak.
      case 4: return {"600 MiB file", "changes.csv", header + std::string(600u << 20, 'x') + ",1,1,2\n", ""};
      case 5: return {"100 000 rows", "changes.csv", valid_table(100000), ""};
      case 6: return {"unclosed quote", "changes.csv", header + "\"p0.par,1,1,2\n" + std::string(1u << 20, 'q'), ""};
      case 7: return {"NUL in a name", "changes.csv", header + std::string("p0.par\0evil,1,1,9\n", 18), ""};
      case 8: return {"fifo", "fifo.csv", "", "fifo"};
      case 9: return {"link to /dev/zero", "zero.csv", "", "zero"};
      case 10: return {"empty", "changes.csv", "", ""};
      case 11: return {"byte-order mark only", "changes.csv", "\xEF\xBB\xBF", ""};
      // The literal is split after \xFE because the f that follows is a hex digit and would be
      // taken into the escape. The 12 bytes are the two of the mark and five characters of two
      // each.
      case 12: return {"UTF-16", "changes.csv", std::string("\xFF\xFE" "f\0n\0a\0m\0e\0", 12), ""};
      case 13: return {"names outside the folder", "changes.csv",
                       header + "../p0.par,1,1,2\n/etc/passwd,1,1,2\n/dev/zero,1,1,2\n/dev/stdin,1,1,2\n", ""};
      case 14: return {"huge line and item", "changes.csv", header + "p0.par,2147483647,2147483647,1\np0.par,-1,0,2\n", ""};
      case 15: return {"long name", "changes.csv", header + std::string(5000, 'n') + ".par,1,1,2\n", ""};
      case 16: return {"line break in a text", "changes.csv", header + "p0.par,1,1,\"7\nevil 5\"\n", ""};
      case 17: return {"binary", "changes.csv", [this] {
                         std::string b(1u << 16, '\0');
                         for (char& c : b) c = static_cast<char>(below(256));
                         return b;
                       }(), ""};
      case 18: return {"semicolons", "changes.csv", "fname;line;item;cntnt\np0.par;1;1;2\n", ""};
      case 19: return {"many files", "changes.csv", [] {
                         std::string b = "fname,line,item,cntnt\n";
                         for (int i = 0; i < 20000; ++i) b += "missing" + std::to_string(i) + ".par,1,1,2\n";
                         return b;
                       }(), ""};
      case 20: return {"quoted header", "changes.csv", "\"fname\",\"line\",\"item\",\"cntnt\"\n\"p0.par\",\"1\",\"1\",\"8\"\n", ""};
      case 21: return {"the table names itself", "changes.csv", header + "changes.csv,1,1,2\np0.par.bak,1,1,2\n", ""};
      case 22: return {"CR only", "changes.csv", "fname,line,item,cntnt\rp0.par,1,1,2\r", ""};
      // With doubled quotes read as one, the 1 048 576 quotes are an opening one, 524 287 pairs
      // and a closing one.
      default: return {"deep quotes", "changes.csv", header + "p0.par,1,1," + std::string(1u << 20, '"') + "\n", ""};
    }
  }

  std::mt19937 random_;
};

Outcome run_case(const std::string& kelvane, const fs::path& folder, const std::string& table) {
  // argv points into these strings, so args must stay alive and unchanged until execve.
  std::vector<std::string> args = {kelvane, "--no-window", "-C", folder.string(), "DB=" + table, "T=0", "GO"};
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  // fork, not posix_spawn: a child that shares this process's memory until
  // its exec takes this process's peak as its own, and the peak of a run
  // would read as the benchmark's.
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  // The child's streams go to /dev/null: a read of standard input ends at once, and its output
  // does not mix with the report. If execve fails, _exit gives status 127 without flushing stdio
  // buffers copied from the parent.
  if (pid == 0) {
    const int null_in = ::open("/dev/null", O_RDONLY);
    const int null_out = ::open("/dev/null", O_WRONLY);
    ::dup2(null_in, 0);
    ::dup2(null_out, 1);
    ::dup2(null_out, 2);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  Outcome outcome;
  int status = 0;
  struct rusage usage {};
  // Polled every 2 ms, because a blocking wait4 could not enforce the limit. After the kill the
  // loop goes on until wait4 has reaped the child, so status and usage are filled for a hung run
  // too.
  for (;;) {
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (Clock::now() - start > kHangLimit && !outcome.hung) {
      outcome.hung = true;
      ::kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  outcome.max_rss_kib = usage.ru_maxrss;
  if (WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

void prepare_folder(const fs::path& folder, const CaseTable& table) {
  // Backups and changed files of the previous case must not reach this one. A link to /dev/zero is
  // removed itself, not followed.
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const char* name : kParameterFiles) write_file(folder / name, kParameterText);
  const fs::path path = folder / table.name;
  if (table.special == "fifo") {
    ::mkfifo(path.c_str(), 0600);
  } else if (table.special == "zero") {
    fs::create_symlink("/dev/zero", path);
  } else {
    write_file(path, table.bytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s KELVANE [cases] [seed]\n", argv[0]);
    return 2;
  }
  const std::string kelvane = fs::absolute(argv[1]).string();
  const std::size_t cases = argc > 2 ? std::stoul(argv[2]) : 3000;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::stoul(argv[3])) : 1;
  const fs::path folder = fs::temp_directory_path() / ("csv-fuzz-" + std::to_string(::getpid()));
  Generator generator(seed);
  std::map<int, std::size_t> by_exit;
  std::size_t crashes = 0, hangs = 0, changed_on_failure = 0;
  long peak_kib = 0;
  double slowest = 0;
  std::string slowest_kind, peak_kind;
  for (std::size_t i = 0; i < cases; ++i) {
    CaseTable table = generator.make(i);
    prepare_folder(folder, table);
    // A spawned child starts out counting this process's memory: drop the
    // table's bytes first, so that the peak is the run's own.
    std::string().swap(table.bytes);
    const Outcome outcome = run_case(kelvane, folder, table.name);
    by_exit[outcome.exit_status]++;
    if (outcome.signal != 0 && !outcome.hung) {
      ++crashes;
      fs::copy_file(folder / table.name, "csv-fuzz-crash-" + std::to_string(i) + ".csv",
                    fs::copy_options::overwrite_existing);
      std::printf("case %zu (%s): signal %d\n", i, table.kind.c_str(), outcome.signal);
    }
    if (outcome.hung) {
      ++hangs;
      std::printf("case %zu (%s): still running after %lld s\n", i, table.kind.c_str(),
                  static_cast<long long>(kHangLimit.count()));
    }
    // A status of -1 passes this test too, so runs ended by a signal have their files checked as
    // well. The count is of files: a crash that left two of them altered adds 1 to crashes and 2
    // to changed_on_failure.
    if (outcome.exit_status != 0) {
      for (const char* name : kParameterFiles) {
        if (read_file(folder / name) == kParameterText) continue;
        ++changed_on_failure;
        std::printf("case %zu (%s): exit %d and %s changed\n", i, table.kind.c_str(), outcome.exit_status, name);
      }
    }
    if (outcome.max_rss_kib > peak_kib) {
      peak_kib = outcome.max_rss_kib;
      peak_kind = table.kind;
    }
    if (outcome.seconds > slowest) {
      slowest = outcome.seconds;
      slowest_kind = table.kind;
    }
  }
  fs::remove_all(folder);
  std::printf("%zu tables (seed %u): %zu crashes, %zu hangs over %lld s, %zu parameter files changed by failing runs\n",
              cases, seed, crashes, hangs, static_cast<long long>(kHangLimit.count()), changed_on_failure);
  std::printf("peak memory of one run: %.1f MiB (%s); slowest run: %.2f s (%s)\n", static_cast<double>(peak_kib) / 1024,
              peak_kind.c_str(), slowest, slowest_kind.c_str());
  std::printf("exit statuses:");
  for (const auto& [status, count] : by_exit) std::printf(" %d: %zu", status, count);
  std::printf("\n");
  // The peak is in KiB, so the limit is 614 400. A slow run under the hang limit does not fail the
  // benchmark.
  return crashes + hangs + changed_on_failure == 0 && peak_kib < 600L * 1024 ? 0 : 1;
}
