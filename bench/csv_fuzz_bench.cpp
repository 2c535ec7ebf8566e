// Thousands of damaged and hostile CSV change tables, each run by the tool
// itself without a window in a folder of its own: no run may crash, take
// longer than the hang limit, take 600 MiB or more (a table may hold up to
// 512 MiB), or change a parameter file and fail. Exit status 1 when a bound
// failed, each breach printed with its bound, limit, figure and table.
//   csv_fuzz_bench KELVANE [cases] [seed]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_bounds.h"

namespace {

namespace fs = std::filesystem;
using kelvane::bench::FuzzBounds;
using kelvane::bench::FuzzOutcome;

constexpr long kMemoryLimitMib = 600;
const char* const kParameterText = "a 1 2 3\r\nb 4.5 -6 7e3\r\n";
// valid_table picks from this list with a literal below(3), so a change in the number of names has
// to be made there too.
const char* const kParameterFiles[] = {"p0.par", "p1.par", "sub/p2.par"};

// The generators fill this by position and all four fields are strings, so swapping two of them in
// a return statement still compiles.
struct CaseTable {
  std::string kind;      // which generator made it
  std::string name;      // the table's file name
  std::string bytes;     // empty with `special` set
  std::string special;   // "fifo", "zero": not a regular file
};

// A file that cannot be opened reads as empty, so a parameter file that a run deleted counts as
// changed.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The parent folder is created first because one parameter file lives in `sub`.
void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// All tables draw from one random engine in turn, so a case depends on every draw before it. To
// get case 57 again, start from the same seed and make cases 0 to 56 first, with the same build.
class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  // Of every four cases one is mutated, one hostile and two are random tables. Index 9 gives 9 % 4
  // = 1, so hostile(2), the line of commas; 96 cases go once through all 24 hostile tables.
  CaseTable make(std::size_t index) {
    switch (index % 4) {
      case 0: return mutated();
      case 1: return hostile(index / 4);
      default: return random_table();
    }
  }

 private:
  // Evenly drawn from 0 to n - 1. Zero is handled apart because n - 1 would wrap round to the
  // largest size_t.
  std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  // A well-formed table with rows such as `sub/p2.par,2,3,417.5`. Zero rows leave the header
  // alone, and two rows may name the same line and item with different texts.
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
    // The NUL is built with a length, since the literal "\0" would convert to an empty string.
    static const std::string kPieces[] = {"\"", ",", "\r", "\n", "\r\n", std::string(1, '\0'), "\t", ";", "\xFF\xFE",
                                          "\xEF\xBB\xBF", "\"\"", "\\", "%", "'", "-", "1e308", "99999999999", "\x1A"};
    std::string bytes;
    for (std::size_t n = 1 + below(4); n > 0; --n) bytes += kPieces[below(std::size(kPieces))];
    return bytes;
  }

  CaseTable mutated() {
    std::string bytes = valid_table(1 + below(20));
    for (std::size_t n = 1 + below(6); n > 0; --n) {
      // The position may be one past the last byte, where insert, erase and resize still work but
      // indexing would not write a byte of the text; hence the check in case 0. It also keeps the
      // steps valid once a cut has left the table empty.
      const std::size_t at = below(bytes.size() + 1);
      switch (below(5)) {
        case 0: if (at < bytes.size()) bytes[at] = static_cast<char>(below(256)); break;
        case 1: bytes.insert(at, nasty_bytes()); break;
        case 2: bytes.erase(at, below(10)); break;
        // substr makes a copy first, so up to 39 bytes of the table can be inserted into the table
        // itself.
        case 3: bytes.insert(at, bytes.substr(at, below(40))); break;
        default: bytes.resize(at); break;
      }
    }
    return {"mutated", "changes.csv", bytes, ""};
  }

  // Here the file name is the main trial: SQL keywords, quotes, brackets, a space and a letter
  // outside ASCII. The contents are valid in about half the cases.
  CaseTable random_table() {
    static const char* const kNames[] = {"changes.csv", "case.csv", "order.csv", "select.csv", "we[ir]d;drop.csv",
                                         "x\" or 1=1 --.csv", "run 1.tsv", "ümlaut.csv"};
    const std::string name = kNames[below(std::size(kNames))];
    std::string bytes = valid_table(below(30));
    // Tabs replace the commas before the nasty bytes go in, so a comma among those stays a comma.
    if (name.ends_with(".tsv")) std::replace(bytes.begin(), bytes.end(), ',', '\t');
    if (below(2) == 0) bytes.insert(below(bytes.size() + 1), nasty_bytes());
    return {"named", name, bytes, ""};
  }

  // `which` counts only the hostile cases and wraps at 24, so a new case needs the modulus raised,
  // or it is never reached.
  CaseTable hostile(std::size_t which) {
    const std::string header = "fname,line,item,cntnt\n";
    switch (which % 24) {
      case 0: return {"wide header", "changes.csv", [] {
                        std::string h = "fname,line,item,cntnt";
                        for (int i = 0; i < 100000; ++i) h += ",c" + std::to_string(i);
                        return h + "\n";
                      }(), ""};
      // This makes 1995 columns: four named, 1989 without a name, then x and X, which differ only
      // in case.
      case 1: return {"header twice wide", "changes.csv", "fname,line,item,cntnt" + std::string(1990, ',') + "x,X\n", ""};
      case 2: return {"line of commas", "changes.csv", header + std::string(20u << 20, ',') + "\n", ""};
      case 3: return {"value of 20 MiB", "changes.csv", header + "p0.par,1,1," + std::string(20u << 20, '7') + "\n", ""};
      // Larger than the 512 MiB a table may hold, and nearly all of it is one file name.
      case 4: return {"600 MiB file", "changes.csv", header + std::string(600u << 20, 'x') + ",1,1,2\n", ""};
      case 5: return {"100 000 rows", "changes.csv", valid_table(100000), ""};
      // The quote is never closed, so the field runs through the line end and the 1 MiB after it
      // to the end of the file.
      case 6: return {"unclosed quote", "changes.csv", header + "\"p0.par,1,1,2\n" + std::string(1u << 20, 'q'), ""};
      // The length 18 is needed because conversion from a plain literal would stop at the NUL,
      // after `p0.par`.
      case 7: return {"NUL in a name", "changes.csv", header + std::string("p0.par\0evil,1,1,9\n", 18), ""};
      case 8: return {"fifo", "fifo.csv", "", "fifo"};
      case 9: return {"link to /dev/zero", "zero.csv", "", "zero"};
      case 10: return {"empty", "changes.csv", "", ""};
      case 11: return {"byte-order mark only", "changes.csv", "\xEF\xBB\xBF", ""};
      // The literal is split after \xFE because the f of `fname` is a hex digit and would be read
      // into the escape. The length, 2 + 10 = 12, keeps the NULs.
      case 12: return {"UTF-16", "changes.csv", std::string("\xFF\xFE" "f\0n\0a\0m\0e\0", 12), ""};
      case 13: return {"names outside the folder", "changes.csv",
                       header + "../p0.par,1,1,2\n/etc/passwd,1,1,2\n/dev/zero,1,1,2\n/dev/stdin,1,1,2\n", ""};
      // The first row has the largest 32-bit int as line and item, the second a negative line and
      // item 0.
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
      // The 1048576 quotes are an even number: one opens the field, one closes it, and the rest
      // are 524287 doubled quotes.
      default: return {"deep quotes", "changes.csv", header + "p0.par,1,1," + std::string(1u << 20, '"') + "\n", ""};
    }
  }

  std::mt19937 random_;
};

FuzzOutcome run_case(const std::string& kelvane, const fs::path& folder, const std::string& table) {
  return kelvane::bench::run_fuzz_case({kelvane, "--no-window", "-C", folder.string(), "DB=" + table, "T=0", "GO"},
                                       folder);
}

// Each case starts from an emptied folder, so that no changed file or leftover of the previous run
// reaches the next. remove_all deletes a symbolic link itself, not what it points to.
void prepare_folder(const fs::path& folder, const CaseTable& table) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const char* name : kParameterFiles) write_file(folder / name, kParameterText);
  const fs::path path = folder / table.name;
  // Nothing ever writes to this pipe, so a plain blocking open for reading would wait until the
  // hang limit.
  if (table.special == "fifo") {
    ::mkfifo(path.c_str(), 0600);
  } else if (table.special == "zero") {
    // The link leads to a device that never reports an end of file, so reading until the end would
    // not finish.
    fs::create_symlink("/dev/zero", path);
  } else {
    write_file(path, table.bytes);
  }
}

// What a failing run changed of the parameter files; empty when it passed
// or left them all as they were.
std::string changed_on_failure(const fs::path& folder, const FuzzOutcome& outcome) {
  // A run that exits 0 may change the parameter files, as that is its task; only a failing one
  // must leave them alone.
  if (outcome.exit_status == 0) return {};
  std::string changed;
  for (const char* name : kParameterFiles) {
    if (read_file(folder / name) != kParameterText) changed += (changed.empty() ? "" : ", ") + std::string(name);
  }
  return changed.empty() ? changed : changed + " changed by a run that exited " + std::to_string(outcome.exit_status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s KELVANE [cases] [seed]\n", argv[0]);
    return 2;
  }
  // Made absolute so that the path still names the program whatever folder a run starts in.
  const std::string kelvane = fs::absolute(argv[1]).string();
  const std::size_t cases = argc > 2 ? std::stoul(argv[2]) : 3000;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::stoul(argv[3])) : 1;
  // The process id keeps two benchmarks running at once out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("csv-fuzz-" + std::to_string(::getpid()));
  Generator generator(seed);
  FuzzBounds bounds(kMemoryLimitMib);
  std::map<int, std::size_t> by_exit;
  for (std::size_t i = 0; i < cases; ++i) {
    // Not const, because its bytes are released once they are on disk.
    CaseTable table = generator.make(i);
    prepare_folder(folder, table);
    // A spawned child starts out counting this process's memory: drop the
    // table's bytes first, so that the peak is the run's own.
    std::string().swap(table.bytes);
    const FuzzOutcome outcome = run_case(kelvane, folder, table.name);
    const std::string input = "case " + std::to_string(i) + " (" + table.kind + ")";
    by_exit[outcome.exit_status]++;
    if (outcome.signal != 0 && !outcome.hung) {
      // The table is copied from the folder, as its bytes are gone from memory, and before the
      // next prepare_folder deletes it. It lands in the benchmark's working folder under the case
      // number.
      fs::copy_file(folder / table.name, "csv-fuzz-crash-" + std::to_string(i) + ".csv",
                    fs::copy_options::overwrite_existing);
    }
    bounds.check_run(input, outcome);
    // The files have to be compared now, since the next case writes them anew.
    bounds.check_files(input, changed_on_failure(folder, outcome));
  }
  fs::remove_all(folder);
  std::printf("%zu tables (seed %u)\n", cases, seed);
  std::printf("exit statuses:");
  for (const auto& [status, count] : by_exit) std::printf(" %d: %zu", status, count);
  std::printf("\n");
  return bounds.finish();
}
