// Choosing the database without typing its path.
#include "database_choice.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

#include "connection_string.h"
#include "database_errors.h"
#include "connection.h"
#include "dataset.h"
#include "file_system.h"

namespace kelvane {

// Gets a database path from a file dialog or a drop, and turns the tables found there into
// completions and messages. Both path sources return an empty string when there is no file. The
// path then goes to database_tables, whose listings feed table_names_of and, for the box,
// table_box_texts, or are spelled out by no_table_message.
QString database_file_filter() {
  return QObject::tr("Databases (*.mdb *.accdb *.sqlite *.sqlite3 *.db *.csv *.tsv *.xlsx *.xlsm *.ods *.xls);;"
                     "Access files (*.mdb *.accdb);;SQLite files (*.sqlite *.sqlite3 *.db);;"
                     "CSV files (*.csv *.tsv);;Spreadsheets (*.xlsx *.xlsm *.ods *.xls);;All files (*)");
}

QString ask_for_database(QWidget* parent, const QString& current) {
  const QFileInfo current_file(current);
  // An empty start leaves the starting folder to the dialog when the current file does not exist.
  const QString start = current_file.exists() ? current_file.absolutePath() : QString();
  return QFileDialog::getOpenFileName(parent, QObject::tr("database"), start, database_file_filter());
}

QString dropped_file(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return {};
  for (const QUrl& url : mime->urls()) {
    // The first local regular file wins; folders and web links in the same drop are passed over.
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) return url.toLocalFile();
  }
  return {};
}

// An empty list can mean a file that did not open as well as one without tables.
std::vector<TableListing> database_tables(const std::string& path) {
  Connection probe{system_files()};
  probe.set_connection_string(build_connection_string(path));
  try {
    probe.Open();
  } catch (const DatabaseError&) {
    // Completions are only a help; "db connect" reports what is wrong with
    // the file when the user goes on with it.
    return {};
  }
  return probe.provider().table_list();
}

QStringList table_names_of(const std::vector<TableListing>& tables) {
  QStringList names;
  for (const TableListing& table : tables) names << QString::fromStdString(table.name);
  return names;
}

QStringList table_box_texts(const QStringList& names) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  QStringList texts;
  // Names that are not plain ASCII identifiers get brackets: crop_1 stays as it is, while "my
  // table" becomes "[my table]" and "2020" becomes "[2020]".
  for (const QString& name : names) texts << (plain.match(name).hasMatch() ? name : "[" + name + "]");
  return texts;
}

std::string no_database_message() {
  return "no database given: name one with DB= or choose one in the database box";
}

std::string no_table_message(const std::string& database, const std::vector<TableListing>& tables) {
  std::string text = "no table given: name one with CL=";
  if (tables.empty()) return text + "; \"" + database + "\" holds no table";
  std::string listed;
  // The separator goes before each name but the first, so two tables read "a, b".
  for (const TableListing& table : tables) listed += (listed.empty() ? "" : ", ") + listed_name(table);
  return text + "; the tables of \"" + database + "\": " + listed;
}

}  // namespace kelvane
