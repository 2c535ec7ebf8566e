// What a run without a window is asked to do, read once from the command
// line: the database as DB= names it, the table of CL= and the run request
// with where it came from.
#pragma once

#include <optional>
#include <string>

#include "command_line.h"
#include "design_values.h"
#include "file_system.h"
#include "run_request.h"

namespace kelvane {

struct DatabaseNamed {
  std::string given;  // DB= as written, for messages
  // As the run opens it: "\" taken as "/" (a DB= written on Windows), and
  // made whole under --from; empty where no database is given.
  std::string path;
  // For messages on a relative path: where it was looked for, and why there.
  std::string origin;
};

// The table the run reads: CL=, or the one table a CSV file or a workbook
// of one sheet holds; until one names it, the window's design value, which
// names none.
struct TableChoice {
  std::string name = kDesignTableBox;
  bool named = false;
};

struct WindowlessRequest {
  DatabaseNamed database;
  TableChoice table;
  bool quiet = false;
  RunRequest run;
};

// Why the command line, read as it stands, asks for no run without a window
// (--from with --dry-run or --restore; no GO); nothing when it asks for one.
std::optional<std::string> windowless_refusal(const CommandLine& line);

// `files` answers which folder relative paths start from.
WindowlessRequest read_windowless_request(const CommandLine& line, FileSystem& files);

// What every line of a run begins with: with -C, the run folder as given
// ("runs/7: "), so that parallel runs can share a log; else nothing.
std::string run_folder_prefix(const CommandLine& line);

}  // namespace kelvane
