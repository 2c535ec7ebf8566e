// The window is a program of its own, so that the command line, --help,
// --version and a run without a window load no GUI library. `kelvane`
// starts it in its own place when a window is wanted.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kelvane {

// The window program for the `kelvane` at `own_path`: in the package's
// libexec folder, or beside it (as in the build folder). Empty when neither
// exists.
std::filesystem::path window_program_for(const std::filesystem::path& own_path);

// Replaces this process by the window program, with `program_name` as its
// name (the window's dialogs are captioned with it) and the arguments passed
// through. Returns only when that fails, throwing FileIoError naming the
// program.
void start_window_program(const std::string& program_name, const std::vector<std::string>& arguments);

}  // namespace kelvane
