// Where an escaped error goes: a modal box over the window when there is one,
// "kelvane: message" on stderr otherwise; a nested error reports its cause.
#include "error_report.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <iostream>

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
  } catch (const ProblemListError& list) {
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

std::string application_title(const std::string& executable_path) {
  const std::size_t slash = executable_path.find_last_of('/');
  std::string name = executable_path.substr(slash == std::string::npos ? 0 : slash + 1);
  name = name.substr(0, name.find('.'));
  QString title = QString::fromStdString(name);
  if (!title.isEmpty()) title = title.left(1) + title.mid(1).toLower();
  return title.toStdString();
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

void show_error_box(const std::string& text) {
  const QString title =
      QString::fromStdString(application_title(QCoreApplication::applicationFilePath().toStdString()));
  QMessageBox box(QMessageBox::Critical, title, QString::fromStdString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  // A name with "<" in it must show as written, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace kelvane
