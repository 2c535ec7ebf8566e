// The window's share of the process: from the command line to the closed
// window, and the exit status that tells a script how the last run went.
#pragma once

#include <string>
#include <vector>

namespace kelvane {

// Needs the application object. Builds the main window, runs its unattended
// sequence, shows it unless that sequence closed it, and runs the event loop
// until it closes. Returns the window's exit status.
int run_window_session(const std::vector<std::string>& arguments);

}  // namespace kelvane
