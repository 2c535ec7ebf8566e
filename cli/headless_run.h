// Runs without a window: for servers, cron jobs and calibration scripts.
#pragma once

#include <string>

#include "command_line.h"
#include "exit_status.h"

namespace kelvane {

// The same options and the same sequence as the window's, with errors and
// progress on stderr. Returns the process's exit status. With a run folder
// (--from), the folder to build from the template and run in.
int run_without_window(const CommandLine& line);

// What every line of a run begins with: with -C, the run folder as given
// ("runs/7: "), so that parallel runs can share a log; else nothing.
std::string run_folder_prefix(const CommandLine& line);

}  // namespace kelvane
