// Where an escaped error goes: the installed sink, or "kelvane: message" on
// stderr; a nested error reports its cause.
#include "plain_error_report.h"

#include <iostream>
#include <new>

#include "printable_text.h"
#include "problem_list_error.h"

namespace kelvane {
namespace {

ErrorReportSink& current_sink() {
  static ErrorReportSink sink;
  return sink;
}

std::string message_of(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::nested_exception& outer) {
    std::string inner;
    try {
      outer.rethrow_nested();
    } catch (...) {
      inner = message_of(std::current_exception());
    }
    if (!inner.empty()) return inner;
    const auto* outer_error = dynamic_cast<const std::exception*>(&outer);
    return outer_error ? outer_error->what() : std::string();
  } catch (const std::bad_alloc&) {
    // What was held for the step is given back by now: the message can be made.
    return "out of memory: the step needed more memory than the system would give, and was stopped; nothing "
           "more was done (a database or workbook that large cannot be read into memory)";
  } catch (const std::exception& plain) {
    return plain.what();
  } catch (...) {
    return "unknown error";
  }
}

// The text, safe to show: a list of problems keeps its line breaks, and
// each of its lines is written out like any other message.
std::string printable_report_text(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ProblemList& list) {
    std::string text;
    for (const std::string& line : list.lines()) text += (text.empty() ? "" : "\n") + escape_control_bytes(line);
    return text;
  } catch (...) {
    return escape_control_bytes(error_report_text(error));
  }
}

}  // namespace

std::string error_report_text(const std::exception_ptr& error) {
  std::string text = message_of(error);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
    text += '.';
  }
  return text;
}

void set_error_report_sink(ErrorReportSink sink) { current_sink() = std::move(sink); }

void report_error(const std::exception_ptr& error) {
  // Names come from the change table: none may forge a line or steer the terminal.
  const std::string text = printable_report_text(error);
  if (current_sink()) {
    current_sink()(text);
  } else {
    std::cerr << "kelvane: " << text << std::endl;
  }
}

}  // namespace kelvane
