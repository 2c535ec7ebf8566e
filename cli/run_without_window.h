// Runs without a window: for servers, cron jobs and calibration scripts.
#pragma once

#include "command_line.h"
#include "file_system.h"

namespace kelvane {

// The same options and the same sequence as the window's, with errors and
// progress on stderr, a line per file and a summary line; Ctrl+C and
// SIGTERM stop the run as the window's "Stop" does. Every file the command
// line itself looks at goes through `files`. Returns the process's exit
// status. With a run folder (--from), the folder to build from the template
// and run in.
int run_without_window(const CommandLine& line, FileSystem& files);

}  // namespace kelvane
