// Thousands of damaged and hostile manifests in a finished run folder, each
// met by `kelvane --verify` and by the resume of the same run: no run may
// crash, take longer than the hang limit, take 100 MiB or more, or change a
// file (the run folder and the template stay byte for byte as they were,
// links included). Exit status 1 when a bound failed, each breach printed
// with its bound, limit, figure and manifest.
//   manifest_fuzz_bench KELVANE [cases] [seed]
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz_bounds.h"

namespace {

namespace fs = std::filesystem;
using kelvane::bench::FuzzBounds;
using kelvane::bench::FuzzOutcome;
using kelvane::bench::run_fuzz_case;

// Runs a tool many times against one prepared run folder and counts which bounds the runs break.
// build_scene makes the folder with a first run of the tool, and the manifest of that run seeds
// the Generator. For each index, try_case puts one generated manifest in place, snapshots the
// folder, starts the two commands one after the other and hands outcomes and differences to
// FuzzBounds, whose finish() gives the exit status. All cases draw from one random engine, so a
// mutated case can be repeated only by running from case 0 with the same seed and manifest.
constexpr long kMemoryLimitMib = 100;

// `kind` only labels the case in messages, while `special` decides how place_manifest creates it.
// For "fifo", "zero", "folder" and "huge" the bytes are not used; for "big file named" they are
// written as for a plain case.
struct CaseManifest {
  std::string kind;
  std::string bytes;
  std::string special;  // "fifo", "zero", "folder", "huge", "big file named": not plain bytes
};

// Reads in binary so that CR LF and zero bytes come back unchanged, which both the comparisons and
// the seed manifest rely on.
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
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    // The link test must come first, because is_regular_file() follows links and would take a link
    // to a file for the file itself.
    if (entry.is_symlink()) {
      entries[name] = "link " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      // A file over 1 MiB is recorded by its size, so that the 1 GiB big.dat is not read into this
      // process: its entry is "big 1073741824".
      entries[name] = entry.file_size() > (1u << 20) ? "big " + std::to_string(entry.file_size())
                                                      : read_file(entry.path());
    } else {
      // FIFOs land here as well as folders. They must not be opened, since reading a FIFO without
      // a writer would block the benchmark.
      entries[name] = "other";
    }
  }
  return entries;
}

class Generator {
 public:
  Generator(unsigned seed, std::string valid) : random_(seed), valid_(std::move(valid)) {}

  // One case in four is hostile, the rest are mutations. Index 16 gives hostile(4), the 16 MiB of
  // brackets; the 20 hostile kinds take 80 cases to go round, so index 80 starts again with the
  // FIFO.
  CaseManifest make(std::size_t index) {
    switch (index % 4) {
      case 0: return hostile(index / 4);
      default: return mutated();
    }
  }

 private:
  // A number from 0 to n - 1. Zero is handled apart because n - 1 would wrap round to the largest
  // std::size_t.
  std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  // Joins one to four pieces that mean something to a JSON reader or a path check. The zero byte
  // is built with a length, as a literal holding only \0 would convert to an empty string.
  std::string nasty() {
    static const std::string kPieces[] = {"\"", ",", "{", "}", "[", "]", ":", "null", "true", "-1e999", "\\u0000",
                                          "\\ud800", std::string(1, '\0'), "\xFF", "\xEF\xBB\xBF", "\"fname\":",
                                          "\"after_sha256\":", "\"../x\"", "\"/etc/hostname\"", "\"fname_bytes\":\"%FF\"",
                                          "\"%\"", "\n", "\\"};
    std::string bytes;
    for (std::size_t n = 1 + below(4); n > 0; --n) bytes += kPieces[below(std::size(kPieces))];
    return bytes;
  }

  // Makes one to six edits, each on the result of the one before. `at` may equal the size, which
  // insert, erase, substr and resize accept as the end; only the overwrite of a single byte needs
  // the check. Lengths that reach past the end are cut short by erase and substr. A resize to 0
  // leaves an empty string, on which later edits still work with `at` 0.
  CaseManifest mutated() {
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

  // Names go between the quotes without escaping, so a caller can pass raw bytes or ready-made
  // JSON escapes: "\\r" arrives in the manifest as the two characters of an escape, "cr\xF6p.par"
  // as a bare byte that is not UTF-8.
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
      // The text around the string takes 22 bytes, so with 40 taken off, the whole manifest ends
      // 18 bytes under 16 MiB.
      case 5: return {"16 MiB string", R"({"table": {"run": ")" + std::string((16u << 20) - 40, 'r') + R"("}})", ""};
      // link-out and zero-link exist: place_manifest makes them in the run folder for each case,
      // as it does the fifo-in of the next kind.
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
      // The length 6 is given because the zero bytes would otherwise end the literal early.
      case 10: return {"UTF-16", std::string("\xFF\xFE{\0}\0", 6), ""};
      case 11: return {"not UTF-8 names", files_listing({"cr\xF6p.par", "%ZZ"}) + "", ""};
      case 12: return {"bad fname_bytes", R"({"files": [{"fname": "a", "fname_bytes": "%G1", "after_sha256": null}]})", ""};
      case 13: return {"types swapped", R"({"table": {"run": {}, "rows_sha256": 7}, "files": {"fname": []}})", ""};
      case 14: return {"duplicate keys", valid_ + valid_, ""};
      // 200 000 levels of five bytes each, about 1 MB, and none of them closed.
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
  // The case before may have left a FIFO, a link or a folder here. remove_all takes away any of
  // them and removes a link without touching its target; writing over a leftover FIFO or link
  // would block or go elsewhere.
  fs::remove_all(path);
  if (manifest.special == "fifo") {
    ::mkfifo(path.c_str(), 0600);
  } else if (manifest.special == "zero") {
    fs::create_symlink("/dev/zero", path);
  } else if (manifest.special == "folder") {
    fs::create_directory(path);
  } else if (manifest.special == "huge") {
    write_file(path, "{");
    // Growing the file by its size alone avoids writing 17 MiB; the added part reads as zeros.
    fs::resize_file(path, (17u << 20));
  } else {
    write_file(path, manifest.bytes);
  }
  if (manifest.special == "big file named") {
    write_file(run_folder / "big.dat", "x");
    fs::resize_file(run_folder / "big.dat", std::uintmax_t{1} << 30);
  }
  // The named extras are made afresh for each case, whatever its kind, since mkfifo and
  // create_symlink fail on a name that exists. link-out leads to a real file outside the run
  // folder.
  fs::remove(run_folder / "fifo-in");
  ::mkfifo((run_folder / "fifo-in").c_str(), 0600);
  fs::remove(run_folder / "link-out");
  fs::create_symlink(outside / "secret.par", run_folder / "link-out");
  fs::remove(run_folder / "zero-link");
  fs::create_symlink("/dev/zero", run_folder / "zero-link");
}

// Removing a name that is absent is no error, which matters for big.dat, made by one kind only.
void clean_extras(const fs::path& run_folder) {
  for (const char* extra : {"big.dat", "fifo-in", "link-out", "zero-link"}) fs::remove(run_folder / extra);
}

// The entries of `after` that are not as in `before`, or are gone: "crop.par,
// weather.dat in the template"; empty when all are as they were.
std::string changed_entries(const std::map<std::string, std::string>& before,
                            const std::map<std::string, std::string>& after, const std::string& where) {
  // With before {a: 1, b: 2} and after {b: 3, c: 4} in "the template" the result is "a, b, c (new)
  // in the template".
  std::string changed;
  const auto note = [&](const std::string& name) { changed += (changed.empty() ? "" : ", ") + name; };
  for (const auto& [name, entry] : before) {
    const auto now = after.find(name);
    if (now == after.end() || now->second != entry) note(name);
  }
  for (const auto& [name, entry] : after) {
    if (!before.contains(name)) note(name + " (new)");
  }
  return changed.empty() ? changed : changed + " in " + where;
}

// The finished run folder the manifests are put into, and what --verify and
// the resume are run with.
struct Scene {
  fs::path root;
  fs::path run_folder;
  // Its template, plan and run folder are relative paths, so it has to be started in `root`.
  std::vector<std::string> resume;
  // Names no folder, so it is started inside `run_folder`.
  std::vector<std::string> verify;
  // Taken once and compared after every run. The template is not restored between cases, so a
  // change to it is reported again by later runs.
  std::map<std::string, std::string> template_before;
};

// Meets the manifest of case `index` with --verify and the resume, each
// against the bounds.
void try_case(const Scene& scene, std::size_t index, CaseManifest manifest, FuzzBounds& bounds,
              std::map<std::string, std::map<int, std::size_t>>& by_exit) {
  place_manifest(scene.run_folder, manifest, scene.root / "outside");
  // Taken after the manifest and extras are in place, so they do not count as changes. Both runs
  // are held against it: what verify alters shows up under resume too.
  const auto placed = snapshot(scene.run_folder);
  // The swap gives the storage back, up to about 16 MiB, where clear() would keep it.
  std::string().swap(manifest.bytes);  // the child starts counting this process's memory
  for (const auto& [what, arguments, folder] :
       {std::tuple{"verify", scene.verify, scene.run_folder}, std::tuple{"resume", scene.resume, scene.root}}) {
    const FuzzOutcome outcome = run_fuzz_case(arguments, folder);
    const std::string input = "case " + std::to_string(index) + " (" + manifest.kind + "), " + what;
    // Signals are counted as negative numbers, apart from exit statuses: a run ended by SIGSEGV
    // counts under -11, one stopped at the hang limit under -9.
    by_exit[what][outcome.signal ? -outcome.signal : outcome.exit_status]++;
    if (outcome.signal != 0 && !outcome.hung) {
      // Kept in the benchmark's own working folder, because the scene is deleted at the end. The
      // name carries only the index, so a crash of both runs leaves one file.
      fs::copy_file(scene.run_folder / "kelvane-run.json", "manifest-fuzz-crash-" + std::to_string(index) + ".json",
                    fs::copy_options::overwrite_existing);
    }
    bounds.check_run(input, outcome);
    std::string changed = changed_entries(placed, snapshot(scene.run_folder), "the run folder");
    const std::string in_template = changed_entries(scene.template_before, snapshot(scene.root / "template"), "the template");
    // The semicolon is put in only when both the run folder and the template have changes to
    // report.
    changed += (changed.empty() || in_template.empty() ? "" : "; ") + in_template;
    bounds.check_files(input, changed);
  }
  clean_extras(scene.run_folder);
}

// A template, and the run folder built from it by the run the manifests
// claim to record.
Scene build_scene(const std::string& kelvane) {
  Scene scene;
  // The process id keeps benchmarks running at the same time out of each other's folders.
  scene.root = fs::temp_directory_path() / ("manifest-fuzz-" + std::to_string(::getpid()));
  fs::remove_all(scene.root);
  write_file(scene.root / "template" / "crop.par", "TBASE 8.0\r\nRUE 1.25\r\n");
  write_file(scene.root / "template" / "params" / "soil.par", "k 0.5\nd 2\n");
  write_file(scene.root / "template" / "weather.dat", "w 9\n");
  write_file(scene.root / "outside" / "secret.par", "s 1\n");
  // Two of the three template files get a changed value; weather.dat has no row.
  write_file(scene.root / "plan.csv", "fname,line,item,cntnt,run\ncrop.par,2,1,9.5,1\nparams/soil.par,1,1,0.7,1\n");
  scene.resume = {kelvane, "--no-window", "--run=1", "--from=template", "-C", "runs/1", "DB=plan.csv", "T=0", "GO"};
  scene.verify = {kelvane, "--no-window", "--verify"};
  // The command that builds the folder is the one used later as the resume. An end by a signal
  // leaves exit_status at -1 and so stops here too.
  if (run_fuzz_case(scene.resume, scene.root).exit_status != 0) {
    std::fprintf(stderr, "cannot build the run folder\n");
    std::exit(1);
  }
  scene.run_folder = scene.root / "runs" / "1";
  scene.template_before = snapshot(scene.root / "template");
  return scene;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s KELVANE [cases] [seed]\n", argv[0]);
    return 2;
  }
  // By default 750 cases are hostile, which meets each of the 20 kinds at least 37 times, and 2
  // 250 are mutated.
  const std::size_t cases = argc > 2 ? std::stoul(argv[2]) : 3000;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::stoul(argv[3])) : 1;
  // The path is made absolute because each child changes folder before execve, which does not
  // search PATH either.
  const Scene scene = build_scene(fs::absolute(argv[1]).string());
  const std::string valid = read_file(scene.run_folder / "kelvane-run.json");
  // Must be taken before the first case: the manifest is replaced and the extras are added from
  // then on.
  const auto run_folder_before = snapshot(scene.run_folder);
  Generator generator(seed, valid);
  FuzzBounds bounds(kMemoryLimitMib);
  std::map<std::string, std::map<int, std::size_t>> by_exit;
  for (std::size_t i = 0; i < cases; ++i) try_case(scene, i, generator.make(i), bounds, by_exit);
  // The valid manifest back in its place: the folder must be as built.
  place_manifest(scene.run_folder, {"the valid one", valid, ""}, scene.root / "outside");
  // The extras go before the last comparison, or each would be listed as new.
  clean_extras(scene.run_folder);
  bounds.check_files("the run folder after every case",
                     changed_entries(run_folder_before, snapshot(scene.run_folder), "the run folder"));
  fs::remove_all(scene.root);
  std::printf("%zu manifests (seed %u)\n", cases, seed);
  for (const auto& [what, statuses] : by_exit) {
    std::printf("%s exit statuses:", what.c_str());
    for (const auto& [status, count] : statuses) std::printf(" %d: %zu", status, count);
    std::printf("\n");
  }
  return bounds.finish();
}
