// What a run is asked to do besides applying the table: check only, restore,
// keep the first backup, write a change report, and how files are written.
#pragma once

#include <optional>
#include <string>

#include "rewrite_options.h"

namespace kelvane {

enum class BackupMode {
  kEachRun,    // each run's .bak is the file as it was before that run
  kKeepFirst,  // an existing .bak is kept (--backup=first)
  kNone,       // no .bak: a run folder's template is the original
};

struct RunOptions {
  bool dry_run = false;   // plan and print, write nothing
  bool restore = false;   // put every file back from its .bak
  BackupMode backup = BackupMode::kEachRun;
  std::string report_path;  // empty: no report; "-": standard output
  std::string capture_path;  // empty: no capture of the items as they are
  std::optional<std::string> run_id;  // the table's `run` to select
  std::string template_folder;  // build the run folder from it (--from)
  std::string run_folder;  // with --from: -C DIR, the folder to build rather than enter
  bool rebuild = false;  // with --from: a run folder this template built is built again
  std::string manifest_path;  // empty: no manifest besides a run folder's own
  bool verify = false;  // hash the files again against the manifest
  bool follow_symlinks = false;  // change a linked file's target, not the link
  bool names_from_database_folder = false;  // relative fnames from the DB's folder
  RewriteOptions rewrite;
};

}  // namespace kelvane
