// What an error that escapes a handler tells the user, and the wrapper that
// keeps every exception from crossing Qt's event loop.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace kelvane {

// The message of the innermost nested error when it is not empty, else the
// error's own, with "." appended when it ends in a character above ".".
std::string error_report_text(const std::exception_ptr& error);

// The application's title: the executable's file name without its folder and
// without what follows its first ".", the first character kept as it is and
// every other in lower case.
std::string application_title(const std::string& executable_path);

// Hands the report's text to the current sink: "kelvane: " and the text on
// stderr until a window installs its error box (or a test its recorder).
void report_error(const std::exception_ptr& error);

using ErrorReportSink = std::function<void(const std::string& text)>;
// An empty sink restores the stderr report.
void set_error_report_sink(ErrorReportSink sink);

// The sink a window uses: a modal error box with an OK button, captioned with
// the application's title.
void show_error_box(const std::string& text);

// Runs a command; whatever escapes it goes to the report, so that no error
// crosses the event loop. True when the command ran without an error.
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
