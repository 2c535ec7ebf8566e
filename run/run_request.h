// One run as the user asked for it, read once from the command line: which
// rows, what to do with them, how files are written, and what is kept
// besides the files (report, capture, manifest, run folder). The table and
// its connection are the front end's (the window's boxes may change them
// between runs); everything else the run needs is here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rewrite_options.h"

namespace kelvane {

enum class BackupMode {
  kEachRun,    // each run's .bak is the file as it was before that run
  kKeepFirst,  // an existing .bak is kept (--backup=first)
  kNone,       // no .bak: a run folder's template is the original
};

// Where a run's manifest says it came from: the program and its arguments.
struct ManifestOrigin {
  std::string version;
  std::vector<std::string> arguments;
};

struct RunRequest {
  std::optional<std::string> run_id;  // the table's `run` to select (--run)
  bool dry_run = false;   // plan and print, write nothing
  bool restore = false;   // put every file back from its .bak
  BackupMode backup = BackupMode::kEachRun;
  bool backup_each_asked = false;  // --backup=each given, not the default: a computed table then keeps it
  // The pause after every rewrite; with none, each file's rows go in one
  // rewrite.
  std::int32_t pause_milliseconds = 0;
  // Line ends, encoding, --keep-columns and --follow-symlinks.
  RewriteOptions rewrite;
  std::string report_path;    // empty: no report; "-": standard output
  std::string capture_path;   // empty: no capture of the items as they are
  std::string manifest_path;  // empty: no manifest besides a run folder's own
  std::string template_folder;  // build the run folder from it (--from)
  std::string run_folder;       // with --from: -C DIR, the folder to build rather than enter
  std::string values_path;                 // --values: parameter values by name
  std::vector<std::string> value_options;  // --value NAME=VALUE, in order
  bool rebuild = false;                    // with --from: a run folder this template built is built again
  // --observe: read the observations the rows name instead of changing
  // anything; "-" is standard output. Its form (csv, dakota; empty: by the
  // name) and the PEST instruction file to write beside it.
  std::string observe_path;
  std::string observe_format;
  std::string observe_instructions_path;
  ManifestOrigin origin;
};

}  // namespace kelvane
