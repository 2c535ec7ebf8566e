// Program entry of the window, `kelvane-window`: started by `kelvane` in
// its own place, with the arguments passed through and the folder of -C
// already entered.
#include <QApplication>
#include <QIcon>
#include <string>
#include <vector>

#include "error_report.h"
#include "style.h"
#include "usage.h"
#include "window_session.h"
#include "working_folder.h"

int main(int argc, char** argv) {
  // Qt sees the program's name alone: the command line belongs to the tool,
  // so "-platform" or "-qwindowtitle" there is an argument that matches no
  // option. Qt's environment variables still apply.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication application(qt_argc, qt_argv);
  QApplication::setApplicationVersion(QString::fromLatin1(kelvane::kVersion));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kelvane.png")));
  // Ties the window to the installed desktop entry, so that a Wayland
  // compositor shows the entry's name and icon for it.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kelvane.Kelvane"));
  kelvane::set_error_report_sink(kelvane::show_error_box);
  kelvane::try_set_style(application, QStringLiteral("Slate Classico"));
  // The one reading of the command line in this process. `kelvane` has
  // entered the folders of -C already; given here, they are entered here.
  kelvane::CommandLine line = kelvane::read_command_line({argv + 1, argv + argc});
  if (line.refused != kelvane::Refusal::kFolders && !line.run_folder)
    kelvane::run_guarded([&] { kelvane::change_to_folders(line.folders); });
  return kelvane::run_window_session(std::move(line));
}
