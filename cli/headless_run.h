// Runs without a window: for servers, cron jobs and calibration scripts.
#pragma once

#include "command_line.h"
#include "exit_status.h"

namespace kelvane {

// The same options and the same sequence as the window's, with errors and
// progress on stderr. Returns the process's exit status. With a run folder
// (--from), the folder to build from the template and run in.
int run_without_window(const CommandLine& line);

}  // namespace kelvane
