// The window's share of the process.
#include "window_session.h"

#include <QApplication>

#include "error_report.h"
#include "kv_Unit1.h"

namespace kelvane {

int run_window_session(const std::vector<std::string>& arguments) {
  Tfrm_kv1 window(arguments);
  frm_kv1 = &window;
  run_guarded([&window] { window.FormShow(&window); });
  // "exit" came with the unattended sequence: the window need not appear.
  if (window.exit_requested() && !window.run_in_progress()) return window.exit_status();
  window.show();
  QApplication::exec();
  return window.exit_status();
}

}  // namespace kelvane
