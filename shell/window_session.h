// The window's share of the process: from the command line to the closed
// window, and the exit status that tells a script how the last run went.
#pragma once

#include "command_line.h"

namespace kelvane {

// Needs the application object. Builds and shows the main window, runs its
// unattended sequence in the event loop, and runs the loop until the window
// closes (at the sequence's end where "!" asks for that). Returns the
// window's exit status.
int run_window_session(CommandLine command_line);

}  // namespace kelvane
