// The file dialog, the drops and the table box's completions.
#include "database_chooser.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDropEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QWidget>

#include "database_choice.h"

DatabaseChooser::DatabaseChooser(QWidget& window, QLineEdit& database_box, QLineEdit& table_box)
    : QObject(&window),
      window_(window),
      database_box_(database_box),
      table_box_(table_box),
      table_names_(new QStringListModel(this)) {
  // The completions in the box's own font.
  auto* completer = new QCompleter(table_names_, &table_box_);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->popup()->setFont(table_box_.font());
  table_box_.setCompleter(completer);
  window_.setAcceptDrops(true);
  window_.installEventFilter(this);
  database_box_.installEventFilter(this);
  table_box_.installEventFilter(this);
}

void DatabaseChooser::offer_table_names(const QStringList& names) {
  table_names_->setStringList(kelvane::table_box_texts(names));
}

QStringList DatabaseChooser::offered_table_names() const { return table_names_->stringList(); }

bool DatabaseChooser::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &database_box_ && event->type() == QEvent::MouseButtonDblClick) {
    if (enabled_) emit chosen(kelvane::ask_for_database(&window_, database_box_.text()));
    return true;
  }
  if (take_dropped_database(event)) return true;
  return QObject::eventFilter(watched, event);
}

// A drag that carries a local file is taken as the database; anything else
// goes where it would have gone.
bool DatabaseChooser::take_dropped_database(QEvent* event) {
  const bool drag = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove;
  if (!drag && event->type() != QEvent::Drop) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  const QString file = kelvane::dropped_file(drop->mimeData());
  if (!enabled_ || file.isEmpty()) return false;
  drop->acceptProposedAction();
  if (!drag) emit chosen(file);
  return true;
}
