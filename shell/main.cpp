// Program entry: the window where there is a display, a run without one
// elsewhere (or with --no-window).
#include <QApplication>
#include <QIcon>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "error_report.h"
#include "headless_run.h"
#include "style.h"
#include "usage.h"
#include "window_session.h"
#include "option_hints.h"
#include "run_folder.h"
#include "working_folder.h"

namespace {

bool has_argument(const std::vector<std::string>& arguments, const std::string& wanted) {
  for (const std::string& argument : arguments) {
    if (argument == wanted) return true;
  }
  return false;
}

bool display_available() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

int run_window(char* program_path, const std::vector<std::string>& arguments) {
  // Qt sees the program's name alone: the command line belongs to the tool,
  // so "-platform" or "-qwindowtitle" there is an argument that matches no
  // option. Qt's environment variables still apply.
  int qt_argc = 1;
  char* qt_argv[] = {program_path, nullptr};
  QApplication application(qt_argc, qt_argv);
  QApplication::setApplicationVersion(QString::fromLatin1(kelvane::kVersion));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kelvane.png")));
  kelvane::set_error_report_sink(kelvane::show_error_box);
  kelvane::try_set_style(application, QStringLiteral("Slate Classico"));
  return kelvane::run_window_session(arguments);
}

// Takes -C out of the arguments and changes to its folders, unless --from
// asks to build `run_folder` there; nothing when that fails, after saying why.
std::optional<std::vector<std::string>> arguments_in_working_folder(int argc, char** argv,
                                                                    std::optional<std::filesystem::path>& run_folder) {
  try {
    kelvane::WorkingFolders taken = kelvane::take_working_folders({argv + 1, argv + argc});
    run_folder = kelvane::run_folder_asked(taken.folders, taken.arguments);
    if (!run_folder) kelvane::change_to_folders(taken.folders);
    return std::move(taken.arguments);
  } catch (const std::exception& error) {
    std::cerr << "kelvane: " << error.what() << std::endl;
    return std::nullopt;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::filesystem::path> run_folder;  // a batch job's: always without a window
  const std::optional<std::vector<std::string>> taken = arguments_in_working_folder(argc, argv, run_folder);
  if (!taken) return kelvane::kExitBadOption;
  const std::vector<std::string>& arguments = *taken;
  if (kelvane::asks_for_help(arguments)) {
    std::cout << kelvane::usage_text();
    return 0;
  }
  if (has_argument(arguments, "--version")) {
    std::cout << "kelvane " << kelvane::kVersion << '\n';
    return 0;
  }
  for (const std::string& warning : kelvane::ignored_option_warnings(arguments)) {
    std::cerr << "kelvane: " << warning << std::endl;
  }
  // --verify checks files and has nothing to show; a run folder is a batch job's.
  if (run_folder || has_argument(arguments, "--no-window") || has_argument(arguments, "--verify") ||
      !display_available()) {
    return kelvane::run_without_window(arguments, run_folder);
  }
  return run_window(argv[0], arguments);
}
