// The error box over the window, captioned with the window's title.
#include "error_report.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include "kv_Unit1.h"
#include "window_controls.h"

namespace kelvane {

QString dialog_title(const QWidget* over) {
  if (over && !over->window()->windowTitle().isEmpty()) return over->window()->windowTitle();
  return QString::fromLatin1(kWindowTitle);
}

QWidget* dialog_parent() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  return frm_kv1;
}

void show_error_box(const std::string& text) {
  QWidget* parent = dialog_parent();
  QMessageBox box(QMessageBox::Critical, dialog_title(parent), QString::fromStdString(text), QMessageBox::Ok, parent);
  // A name with "<" in it must show as written, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace kelvane
