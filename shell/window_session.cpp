// The window's share of the process.
#include "window_session.h"

#include <QApplication>

#include "kv_Unit1.h"

namespace kelvane {

int run_window_session(CommandLine command_line) {
  Tfrm_kv1 window(std::move(command_line));
  frm_kv1 = &window;
  // On screen first, so that an unattended run can be watched and stopped;
  // the sequence starts once the event loop runs.
  window.show();
  QMetaObject::invokeMethod(&window, &Tfrm_kv1::start_sequence, Qt::QueuedConnection);
  QApplication::exec();
  return window.exit_status();
}

}  // namespace kelvane
