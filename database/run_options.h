// What a run is asked to do besides applying the table: check only, restore,
// keep the first backup, write a change report, and how files are written.
#pragma once

#include <string>

#include "rewrite_options.h"

namespace kelvane {

enum class BackupMode {
  kEachRun,    // each run's .bak is the file as it was before that run
  kKeepFirst,  // an existing .bak is kept (--backup=first)
};

struct RunOptions {
  bool dry_run = false;   // plan and print, write nothing
  bool restore = false;   // put every file back from its .bak
  BackupMode backup = BackupMode::kEachRun;
  std::string report_path;  // empty: no report; "-": standard output
  RewriteOptions rewrite;
};

}  // namespace kelvane
