// Choosing the database without typing its path: the file dialog, a file
// dropped on the window, and the table names the table box offers.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "table_listing.h"

class QMimeData;
class QWidget;

namespace kelvane {

// Access, SQLite, CSV and spreadsheet files, then all files.
QString database_file_filter();

// Asks for an existing file, starting in the folder of `current` when that
// names one. Empty when the user cancels.
QString ask_for_database(QWidget* parent, const QString& current);

// The first local file among dropped items; empty when there is none.
QString dropped_file(const QMimeData* mime);

// The tables of the database at `path`, as stored, links marked; none when
// it cannot be read as a database.
std::vector<TableListing> database_tables(const std::string& path);

// Their names alone.
QStringList table_names_of(const std::vector<TableListing>& tables);

// The table names as the table box needs them written: in brackets where a
// name is more than letters, digits and "_".
QStringList table_box_texts(const QStringList& names);

// What a run says when no database is named.
std::string no_database_message();

// What a run says when no table is named: how to name one, and the tables
// of `database` to choose from.
std::string no_table_message(const std::string& database, const std::vector<TableListing>& tables);

}  // namespace kelvane
