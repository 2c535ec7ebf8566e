// Runs without a window: for servers, cron jobs and calibration scripts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "exit_status.h"

namespace kelvane {

// The same options and the same sequence as the window's, with errors and
// progress on stderr. Returns the process's exit status. `run_folder`: the
// folder to build from the --from template and run in.
int run_without_window(const std::vector<std::string>& arguments,
                       const std::optional<std::filesystem::path>& run_folder = std::nullopt);

}  // namespace kelvane
