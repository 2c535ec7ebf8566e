// Program entry of `kelvane`: the options, --help and --version, a run
// without a window, or the window program started in this process's place.
// Nothing here loads a GUI library.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "argument_reader.h"
#include "exit_status.h"
#include "headless_run.h"
#include "option_hints.h"
#include "plain_error_report.h"
#include "run_folder.h"
#include "standard_output.h"
#include "usage.h"
#include "window_program.h"
#include "working_folder.h"

namespace {

bool display_available() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// Takes -C out of the arguments and changes to its folders, unless --from
// asks to build `run_folder` there; nothing when that fails, after saying why.
std::optional<std::vector<std::string>> arguments_in_working_folder(int argc, char** argv,
                                                                    std::optional<std::filesystem::path>& run_folder) {
  std::optional<std::vector<std::string>> arguments;
  kelvane::run_guarded([&] {
    kelvane::WorkingFolders taken = kelvane::take_working_folders({argv + 1, argv + argc});
    run_folder = kelvane::run_folder_asked(taken.folders, taken.arguments);
    if (!run_folder) kelvane::change_to_folders(taken.folders);
    arguments = std::move(taken.arguments);
  });
  return arguments;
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

}  // namespace

int main(int argc, char** argv) {
  kelvane::hold_closed_standard_streams();
  std::optional<std::filesystem::path> run_folder;  // a batch job's: always without a window
  const std::optional<std::vector<std::string>> taken = arguments_in_working_folder(argc, argv, run_folder);
  if (!taken) return kelvane::kExitBadOption;
  const std::vector<std::string>& arguments = *taken;
  if (kelvane::asks_for_help(arguments)) return print(kelvane::usage_text());
  std::vector<kelvane::Argument> options;
  if (!kelvane::run_guarded([&] { options = kelvane::read_arguments(arguments); })) return kelvane::kExitBadOption;
  if (kelvane::has_option(options, "--version")) return print(std::string("kelvane ") + kelvane::kVersion + '\n');
  for (const std::string& warning : kelvane::ignored_option_warnings(arguments)) {
    std::cerr << "kelvane: " << warning << std::endl;
  }
  // --verify checks files and has nothing to show; a run folder is a batch job's.
  if (run_folder || kelvane::has_option(options, "--no-window") || kelvane::has_option(options, "--verify") ||
      !display_available()) {
    return with_output_checked(kelvane::run_without_window(arguments, run_folder));
  }
  kelvane::run_guarded([&] { kelvane::start_window_program(argv[0], arguments); });
  return kelvane::kExitRunFailed;
}
