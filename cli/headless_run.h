// Runs without a window: for servers, cron jobs and calibration scripts.
#pragma once

#include <string>
#include <vector>

#include "exit_status.h"

namespace kelvane {

// The same options and the same sequence as the window's, with errors and
// progress on stderr. Returns the process's exit status.
int run_without_window(const std::vector<std::string>& arguments);

}  // namespace kelvane
