// The line above the band that says where relative file names are taken
// from (the process's current folder), with its "..." that asks for
// another folder.
#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QPushButton;

class NamesFolder : public QObject {
  Q_OBJECT

 public:
  NamesFolder(QLabel& label, QPushButton& button);

  // While a run is in progress the folder stays as it is.
  void set_enabled(bool enabled) { enabled_ = enabled; }
  // Says the current folder again, shortened to the label's width.
  void show_current();

 signals:
  // A folder picked in the dialog; empty when cancelled.
  void chosen(const QString& folder);

 private:
  void ask();

  QLabel& label_;
  bool enabled_ = true;
};
