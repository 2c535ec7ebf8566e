// The file dialog, the drops and the table box's completions.
#include "database_chooser.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDropEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QWidget>

#include "database_choice.h"

namespace {

// The text a completion puts in the table box; the list shows more.
constexpr int kBoxTextRole = Qt::UserRole + 1;

}  // namespace

DatabaseChooser::DatabaseChooser(QWidget& window, QLineEdit& database_box, QLineEdit& table_box)
    : QObject(&window),
      window_(window),
      database_box_(database_box),
      table_box_(table_box),
      table_names_(new QStandardItemModel(this)) {
  // The completions in the box's own font.
  auto* completer = new QCompleter(table_names_, &table_box_);
  // The list shows a link as such; choosing it puts only its name in the box.
  completer->setCompletionRole(kBoxTextRole);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->popup()->setFont(table_box_.font());
  table_box_.setCompleter(completer);
  window_.setAcceptDrops(true);
  window_.installEventFilter(this);
  database_box_.installEventFilter(this);
  table_box_.installEventFilter(this);
}

void DatabaseChooser::offer_table_names(const std::vector<kelvane::TableListing>& tables) {
  const QStringList texts = kelvane::table_box_texts(kelvane::table_names_of(tables));
  table_names_->clear();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const QString& text = texts[static_cast<int>(i)];
    const std::string& note = tables[i].note;
    auto* item = new QStandardItem(note.empty() ? text : text + "  (" + QString::fromStdString(note) + ")");
    item->setData(text, kBoxTextRole);
    table_names_->appendRow(item);
  }
}

QStringList DatabaseChooser::offered_table_names() const {
  QStringList texts;
  for (int row = 0; row < table_names_->rowCount(); ++row) texts << table_names_->item(row)->data(kBoxTextRole).toString();
  return texts;
}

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
