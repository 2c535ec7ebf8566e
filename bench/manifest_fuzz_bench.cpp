// Thousands of damaged and hostile manifests in a finished run folder, each
// met by `kelvane --verify` and by the resume of the same run: counts the
// crashes, the runs past the hang limit, the files changed (the run folder
// and the template must stay byte for byte as they were, links included),
// and the peak memory of any run.
//   manifest_fuzz_bench KELVANE [cases] [seed]
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Has the given program build a real run folder from a small template, then swaps that folder's
// manifest for damaged ones and runs the program on each, once to verify and once to resume. main
// keeps the genuine manifest as the text that Generator mutates, place_manifest puts each case on
// disk with the links and FIFO it may name, and run starts and reaps a child. One folder serves
// all cases, so it is recorded by snapshot after placing, compared after each run, and cleared by
// clean_extras before the next case. At the end it must equal its first snapshot.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kHangLimit = std::chrono::seconds(30);

// For fifo, zero, folder and huge place_manifest ignores bytes; a big file named needs both, since
// bytes is the manifest that names the file.
struct CaseManifest {
  std::string kind;
  std::string bytes;
  std::string special;  // "fifo", "zero", "folder", "huge", "big file named": not plain bytes
};

struct Outcome {
  int exit_status = -1;
  int signal = 0;
  bool hung = false;
  double seconds = 0;
  long max_rss_kib = 0;
};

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

// Every entry under `folder` as it is: a file's bytes, a link's target, a
// folder's name, never following a link.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  // Ordered by relative path, so two snapshots compare equal whatever order the directory was
  // listed in.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    // Asked first because is_regular_file follows links: a link to a file would otherwise be
    // recorded by its target's bytes, and a change of where it points could go unseen.
    if (entry.is_symlink()) {
      entries[name] = "link " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      // Over 1 MiB only the size is kept, so the 1 GiB big.dat is not read into memory on each
      // comparison.
      entries[name] = entry.file_size() > (1u << 20) ? "big " + std::to_string(entry.file_size())
                                                      : read_file(entry.path());
    } else {
      // FIFOs land here with the folders; opening one to read would block until a writer came.
      entries[name] = "other";
    }
  }
  return entries;
}

Outcome run(const std::vector<std::string>& arguments, const fs::path& folder) {
  std::vector<std::string> args = arguments;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  // fork, not posix_spawn: the child's peak memory must be its own.
  const pid_t pid = ::fork();
  if (pid < 0) std::exit(1);
  if (pid == 0) {
    // Only the child changes folder, so the benchmark's own relative paths still hold.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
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
  for (;;) {
    if (::wait4(pid, &status, WNOHANG, &usage) == pid) break;
    // The flag is set once and keeps the kill from being repeated; the loop then goes on until
    // wait4 reaps the child, so its status and usage are recorded.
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

class Generator {
 public:
  Generator(unsigned seed, std::string valid) : random_(seed), valid_(std::move(valid)) {}

  // One index in four is hostile, the rest are mutated. The 20 hostile cases come at 0, 4, 8 and
  // on to 76, so fewer than 77 cases leave some of them out.
  CaseManifest make(std::size_t index) {
    switch (index % 4) {
      case 0: return hostile(index / 4);
      default: return mutated();
    }
  }

 private:
  std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  std::string nasty() {
    // The doubled backslashes put JSON escapes into the text, not the characters they stand for:
    // the escape for NUL arrives as six bytes, while the piece built with a count is one raw NUL.
    static const std::string kPieces[] = {"\"", ",", "{", "}", "[", "]", ":", "null", "true", "-1e999", "\\u0000",
                                          "\\ud800", std::string(1, '\0'), "\xFF", "\xEF\xBB\xBF", "\"fname\":",
                                          "\"after_sha256\":", "\"../x\"", "\"/etc/hostname\"", "\"fname_bytes\":\"%FF\"",
                                          "\"%\"", "\n", "\\"};
    std::string bytes;
    for (std::size_t n = 1 + below(4); n > 0; --n) bytes += kPieces[below(std::size(kPieces))];
    return bytes;
  }

  CaseManifest mutated() {
    // Each case starts again from the genuine manifest, so at most six edits separate it from a
    // valid one.
    std::string bytes = valid_;
    for (std::size_t n = 1 + below(6); n > 0; --n) {
      const std::size_t at = below(bytes.size() + 1);
      switch (below(5)) {
        case 0: if (at < bytes.size()) bytes[at] = static_cast<char>(below(256)); break;
        case 1: bytes.insert(at, nasty()); break;
        case 2: bytes.erase(at, below(20)); break;
        case 3: bytes.insert(at, bytes.substr(at, below(200))); break;
        default: bytes.resize(at); break;
      }
    }
    return {"mutated", bytes, ""};
  }

  // Names are pasted in without escaping, so the caller can pass JSON escapes or raw bytes. For
  // the one name a the list is [{"fname": "a", "after_sha256": null}].
  static std::string files_listing(const std::vector<std::string>& names) {
    std::string bytes = R"({"table": {"run": "1", "rows_sha256": "x"}, "files": [)";
    for (std::size_t i = 0; i < names.size(); ++i)
      bytes += (i ? "," : "") + std::string(R"({"fname": ")") + names[i] + R"(", "after_sha256": null})";
    return bytes + "]}";
  }

  CaseManifest hostile(std::size_t which) {
    switch (which % 20) {
      case 0: return {"FIFO", "", "fifo"};
      case 1: return {"link to /dev/zero", "", "zero"};
      case 2: return {"a folder", "", "folder"};
      case 3: return {"17 MiB, sparse", "", "huge"};
      case 4: return {"16 MiB of [", std::string((16u << 20) - 1, '['), ""};
      // The text around the string takes 22 bytes, so the whole comes to 18 bytes under 16 MiB.
      case 5: return {"16 MiB string", R"({"table": {"run": ")" + std::string((16u << 20) - 40, 'r') + R"("}})", ""};
      // link-out and zero-link lie inside the run folder by name but point out of it;
      // place_manifest creates them.
      case 6: return {"names outside", files_listing({"/etc/hostname", "../outside.par", "sub/../../x", "/dev/zero",
                                                      "/proc/self/mem", "link-out", "zero-link"}), ""};
      case 7: return {"a FIFO named", files_listing({"fifo-in"}), ""};
      case 8: return {"100 000 files", [] {
                        std::vector<std::string> names;
                        names.reserve(100000);
                        for (int i = 0; i < 100000; ++i) names.push_back("../f" + std::to_string(i));
                        return files_listing(names);
                      }(), ""};
      case 9: return {"empty", "", ""};
      case 10: return {"UTF-16", std::string("\xFF\xFE{\0}\0", 6), ""};
      case 11: return {"not UTF-8 names", files_listing({"cr\xF6p.par", "%ZZ"}) + "", ""};
      case 12: return {"bad fname_bytes", R"({"files": [{"fname": "a", "fname_bytes": "%G1", "after_sha256": null}]})", ""};
      case 13: return {"types swapped", R"({"table": {"run": {}, "rows_sha256": 7}, "files": {"fname": []}})", ""};
      case 14: return {"duplicate keys", valid_ + valid_, ""};
      // 200 000 objects open inside one another in a text of 1 000 000 bytes, so a reader that
      // recursed once per level would need that depth of stack.
      case 15: return {"deep objects", [] {
                         std::string b;
                         for (int i = 0; i < 200000; ++i) b += R"({"a":)";
                         return b;
                       }(), ""};
      case 16: return {"control bytes in names", files_listing({"a\\nb", "\\u001b[31mred", "\\r"}), ""};
      case 17: return {"a 1 GiB file named", files_listing({"big.dat"}), "big file named"};
      case 18: return {"numbers for digests", R"({"files": [{"fname": "crop.par", "after_sha256": 12345}]})", ""};
      default: return {"the valid one", valid_, ""};
    }
  }

  std::mt19937 random_;
  std::string valid_;
};

// Puts the case's manifest into the run folder, and what it names beside it.
void place_manifest(const fs::path& run_folder, const CaseManifest& manifest, const fs::path& outside) {
  const fs::path path = run_folder / "kelvane-run.json";
  // The last case may have left a link, a FIFO or a folder under this name. Without the removal
  // write_file would write through the link to /dev/zero or block on the FIFO.
  fs::remove_all(path);
  if (manifest.special == "fifo") {
    ::mkfifo(path.c_str(), 0600);
  } else if (manifest.special == "zero") {
    fs::create_symlink("/dev/zero", path);
  } else if (manifest.special == "folder") {
    fs::create_directory(path);
  } else if (manifest.special == "huge") {
    write_file(path, "{");
    fs::resize_file(path, (17u << 20));
  } else {
    write_file(path, manifest.bytes);
  }
  if (manifest.special == "big file named") {
    write_file(run_folder / "big.dat", "x");
    fs::resize_file(run_folder / "big.dat", std::uintmax_t{1} << 30);
  }
  // Placed for every case, whatever its manifest names. Each is removed first because mkfifo and
  // create_symlink fail on a name that exists.
  fs::remove(run_folder / "fifo-in");
  ::mkfifo((run_folder / "fifo-in").c_str(), 0600);
  fs::remove(run_folder / "link-out");
  fs::create_symlink(outside / "secret.par", run_folder / "link-out");
  fs::remove(run_folder / "zero-link");
  fs::create_symlink("/dev/zero", run_folder / "zero-link");
}

void clean_extras(const fs::path& run_folder) {
  for (const char* extra : {"big.dat", "fifo-in", "link-out", "zero-link"}) fs::remove(run_folder / extra);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s KELVANE [cases] [seed]\n", argv[0]);
    return 2;
  }
  // Made absolute because the child changes folder before execve, which would resolve a relative
  // path there.
  const std::string kelvane = fs::absolute(argv[1]).string();
  const std::size_t cases = argc > 2 ? std::stoul(argv[2]) : 3000;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::stoul(argv[3])) : 1;
  const fs::path root = fs::temp_directory_path() / ("manifest-fuzz-" + std::to_string(::getpid()));
  fs::remove_all(root);
  write_file(root / "template" / "crop.par", "TBASE 8.0\r\nRUE 1.25\r\n");
  write_file(root / "template" / "params" / "soil.par", "k 0.5\nd 2\n");
  write_file(root / "template" / "weather.dat", "w 9\n");
  write_file(root / "outside" / "secret.par", "s 1\n");
  write_file(root / "plan.csv", "fname,line,item,cntnt,run\ncrop.par,2,1,9.5,1\nparams/soil.par,1,1,0.7,1\n");
  const std::vector<std::string> resume = {kelvane, "--no-window", "--run=1", "--from=template", "-C", "runs/1",
                                           "DB=plan.csv", "T=0", "GO"};
  // The first run builds runs/1; the same command later, with that folder in place, is the resume
  // that each case tests.
  if (run(resume, root).exit_status != 0) {
    std::fprintf(stderr, "cannot build the run folder\n");
    return 1;
  }
  const fs::path run_folder = root / "runs" / "1";
  const std::string valid = read_file(run_folder / "kelvane-run.json");
  const auto run_folder_before = snapshot(run_folder);
  const auto template_before = snapshot(root / "template");
  const std::vector<std::string> verify = {kelvane, "--no-window", "--verify"};

  Generator generator(seed, valid);
  std::map<std::string, std::map<int, std::size_t>> by_exit;
  std::size_t crashes = 0, hangs = 0, changed = 0;
  long peak_kib = 0;
  double slowest = 0;
  std::string peak_kind, slowest_kind;
  for (std::size_t i = 0; i < cases; ++i) {
    CaseManifest manifest = generator.make(i);
    place_manifest(run_folder, manifest, root / "outside");
    // Taken after placing, so the case's own manifest and extras count as given. It serves both
    // runs, so a change made by verify is counted again after resume unless it was undone.
    const auto placed = snapshot(run_folder);
    std::string().swap(manifest.bytes);  // the child starts counting this process's memory
    for (const auto& [what, arguments, folder] :
         {std::tuple{"verify", verify, run_folder}, std::tuple{"resume", resume, root}}) {
      const Outcome outcome = run(arguments, folder);
      // Signals are filed as negative numbers: signal 11 under -11, a run ended by SIGKILL under
      // -9, exit 3 under 3.
      by_exit[what][outcome.signal ? -outcome.signal : outcome.exit_status]++;
      if (outcome.signal != 0 && !outcome.hung) {
        ++crashes;
        fs::copy_file(run_folder / "kelvane-run.json", "manifest-fuzz-crash-" + std::to_string(i) + ".json",
                      fs::copy_options::overwrite_existing);
        std::printf("case %zu (%s), %s: signal %d\n", i, manifest.kind.c_str(), what, outcome.signal);
      }
      if (outcome.hung) {
        ++hangs;
        std::printf("case %zu (%s), %s: still running after %lld s\n", i, manifest.kind.c_str(), what,
                    static_cast<long long>(kHangLimit.count()));
      }
      // Checked whatever the exit status was: even a resume that succeeds has to leave both
      // folders as they were.
      if (snapshot(run_folder) != placed || snapshot(root / "template") != template_before) {
        ++changed;
        std::printf("case %zu (%s), %s: files changed\n", i, manifest.kind.c_str(), what);
      }
      if (outcome.max_rss_kib > peak_kib) {
        peak_kib = outcome.max_rss_kib;
        peak_kind = manifest.kind + ", " + what;
      }
      if (outcome.seconds > slowest) {
        slowest = outcome.seconds;
        slowest_kind = manifest.kind + ", " + what;
      }
    }
    clean_extras(run_folder);
  }
  // With the genuine manifest back and the extras gone, any remaining difference from the first
  // snapshot is a lasting change to the folder.
  place_manifest(run_folder, {"the valid one", valid, ""}, root / "outside");
  clean_extras(run_folder);
  const bool folder_kept = snapshot(run_folder) == run_folder_before;
  fs::remove_all(root);
  std::printf("%zu manifests (seed %u): %zu crashes, %zu hangs over %lld s, %zu runs that changed files%s\n", cases,
              seed, crashes, hangs, static_cast<long long>(kHangLimit.count()), changed,
              folder_kept ? "" : ", the run folder not as built");
  std::printf("peak memory of one run: %.1f MiB (%s); slowest run: %.2f s (%s)\n",
              static_cast<double>(peak_kib) / 1024, peak_kind.c_str(), slowest, slowest_kind.c_str());
  for (const auto& [what, statuses] : by_exit) {
    std::printf("%s exit statuses:", what.c_str());
    for (const auto& [status, count] : statuses) std::printf(" %d: %zu", status, count);
    std::printf("\n");
  }
  // The peak limit here is 100 MiB, 102 400 in the KiB that ru_maxrss uses.
  return crashes + hangs + changed == 0 && folder_kept && peak_kib < 100L * 1024 ? 0 : 1;
}
