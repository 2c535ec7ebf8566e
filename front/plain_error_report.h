// What an error that escapes a step tells the user, in plain text, and the
// wrapper that hands every such error to the report. Below the window: the
// run without a window reports on stderr, the window installs its error box.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace kelvane {

// The message of the innermost nested error when it is not empty, else the
// error's own, with "." appended when it ends in a character above ".".
std::string error_report_text(const std::exception_ptr& error);

// Hands the report's text to the current sink: "kelvane: " and the text on
// stderr until a window installs its error box (or a test its recorder).
void report_error(const std::exception_ptr& error);

using ErrorReportSink = std::function<void(const std::string& text)>;
// An empty sink restores the stderr report.
void set_error_report_sink(ErrorReportSink sink);

// Runs a command; whatever escapes it goes to the report, so that no error
// crosses an event loop or ends the process unreported. True when the
// command ran without an error.
template <typename Command>
bool run_guarded(Command&& command) {
  try {
    command();
    return true;
  } catch (...) {
    report_error(std::current_exception());
    return false;
  }
}

}  // namespace kelvane
