// The error box over the window, captioned with the application's title.
#include "error_report.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace kelvane {

std::string application_title(const std::string& executable_path) {
  const std::size_t slash = executable_path.find_last_of('/');
  std::string name = executable_path.substr(slash == std::string::npos ? 0 : slash + 1);
  name = name.substr(0, name.find('.'));
  QString title = QString::fromStdString(name);
  if (!title.isEmpty()) title = title.left(1) + title.mid(1).toLower();
  return title.toStdString();
}

std::string started_as() {
  const QString name = QCoreApplication::arguments().value(0);
  return (name.isEmpty() ? QCoreApplication::applicationFilePath() : name).toStdString();
}

void show_error_box(const std::string& text) {
  const QString title = QString::fromStdString(application_title(started_as()));
  QMessageBox box(QMessageBox::Critical, title, QString::fromStdString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  // A name with "<" in it must show as written, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace kelvane
