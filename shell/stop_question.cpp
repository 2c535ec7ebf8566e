// The questions of a run that is asked to end, captioned as every box of
// the window is.
#include "stop_question.h"

#include <QMessageBox>
#include <QPushButton>

#include "error_report.h"

// Plain words on both buttons: a check or cross icon would say which
// answer is "right", and neither is.
bool ask_to_stop(QWidget* window) {
  QMessageBox box(QMessageBox::Question, kelvane::dialog_title(window),
                  QObject::tr("The window closes when the run has ended.\n"
                              "Stop after the row in work instead? Every file stays whole; "
                              "the rows not yet applied are left undone."),
                  QMessageBox::NoButton, window);
  QPushButton* stop = box.addButton(QObject::tr("Stop"), QMessageBox::AcceptRole);
  stop->setObjectName(QStringLiteral("stop"));
  QPushButton* go_on = box.addButton(QObject::tr("Go on"), QMessageBox::RejectRole);
  go_on->setObjectName(QStringLiteral("go_on"));
  box.setDefaultButton(go_on);
  box.setEscapeButton(go_on);
  box.exec();
  return box.clickedButton() == stop;
}

void tell_stopped_run(QWidget* window, const std::string& report) {
  QMessageBox box(QMessageBox::Information, kelvane::dialog_title(window), QString::fromStdString(report),
                  QMessageBox::Ok, window);
  box.exec();
}

