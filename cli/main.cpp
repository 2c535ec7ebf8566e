// Program entry of `kelvane`: the options, --help and --version, a run
// without a window, or the window program started in this process's place.
// Nothing here loads a GUI library.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "exit_status.h"
#include "file_system.h"
#include "line_prefix.h"
#include "plain_error_report.h"
#include "run_without_window.h"
#include "standard_output.h"
#include "usage.h"
#include "window_program.h"
#include "windowless_request.h"
#include "working_folder.h"

namespace {

bool display_available() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// Changes to the folders of -C, unless --from asks to build the run folder
// there; false when that fails, after saying why.
bool enter_working_folder(const kelvane::CommandLine& line) {
  if (line.refused == kelvane::Refusal::kFolders) {
    kelvane::report_error(line.refusal);
    return false;
  }
  return line.run_folder || kelvane::run_guarded([&] { kelvane::change_to_folders(line.folders); });
}

// What went to standard output must have arrived: else exit status 1.
int with_output_checked(int status) {
  if (!kelvane::run_guarded(kelvane::check_standard_output)) return kelvane::kExitRunFailed;
  return status;
}

int print(const std::string& text) {
  std::cout << text;
  return with_output_checked(kelvane::kExitSuccess);
}

// Everything after the command line is read, with its errors named like
// every other line on stderr.
int run_program(const kelvane::CommandLine& line, const char* program) {
  if (!enter_working_folder(line)) return kelvane::kExitBadOption;
  if (line.help) return print(kelvane::usage_text());
  if (line.refused == kelvane::Refusal::kOptions) {
    kelvane::report_error(line.refusal);
    return kelvane::kExitBadOption;
  }
  if (line.version) return print(std::string("kelvane ") + kelvane::kVersion + '\n');
  if (!line.quiet)
    for (const std::string& warning : line.warnings) std::cerr << "kelvane: " << warning << std::endl;
  // --verify checks files and has nothing to show; a run folder is a batch job's.
  // Only --help and --version need no folder to work in.
  if (!kelvane::run_guarded(kelvane::check_working_folder)) return kelvane::kExitBadOption;
  // Observations are an optimiser's step, the window shows none.
  const bool observing = !line.request.observe_path.empty();
  if (line.run_folder || line.no_window || line.verify || observing || !display_available()) {
    // The one choice of the disk a run without a window works on.
    return with_output_checked(kelvane::run_without_window(line, kelvane::system_files()));
  }
  kelvane::start_window_program(program, line.arguments);
  return kelvane::kExitRunFailed;
}

}  // namespace

int main(int argc, char** argv) {
  kelvane::hold_closed_standard_streams();
  // Whatever escapes a step, out of memory included, is reported in words
  // and ends the program with status 1, never with an abort.
  int status = kelvane::kExitRunFailed;
  kelvane::run_guarded([&] {
    // The one reading of the command line in this process.
    const kelvane::CommandLine line = kelvane::read_command_line({argv + 1, argv + argc});
    // Every line on stderr names the run folder of -C, errors included.
    const kelvane::StreamLinePrefix named(std::cerr, kelvane::run_folder_prefix(line));
    kelvane::run_guarded([&] { status = run_program(line, argv[0]); });
  });
  return status;
}
