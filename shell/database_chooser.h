// Choosing the database on the window without typing its path: a double
// click on the database box opens the file dialog, a file dropped anywhere
// on the window (the boxes too) is taken, and the table box completes the
// chosen database's tables. The window takes a chosen file as after DB=.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "table_listing.h"

class QEvent;
class QLineEdit;
class QStandardItemModel;
class QWidget;

class DatabaseChooser : public QObject {
  Q_OBJECT

 public:
  // Watches `window` and both boxes; the table box gets the completions.
  DatabaseChooser(QWidget& window, QLineEdit& database_box, QLineEdit& table_box);

  // While a run is in progress no file is taken.
  void set_enabled(bool enabled) { enabled_ = enabled; }
  // The tables of the chosen database, as stored, for the table box to
  // complete; they are offered as the box needs them written.
  void offer_table_names(const std::vector<kelvane::TableListing>& tables);
  QStringList offered_table_names() const;

 signals:
  // Picked in the dialog (empty when cancelled) or dropped.
  void chosen(const QString& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool take_dropped_database(QEvent* event);

  QWidget& window_;
  QLineEdit& database_box_;
  QLineEdit& table_box_;
  QStandardItemModel* table_names_;
  bool enabled_ = true;
};
