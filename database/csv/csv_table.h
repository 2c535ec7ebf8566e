// A change table kept in a CSV or TSV file: its header line checked, its
// values checked, and its rows stored as a table of an in-memory SQLite
// database, as an Access table is.
#pragma once

#include <sqlite3.h>

#include <string>

#include "file_system.h"
#include "table_column.h"

namespace kelvane {

// Reads `path` and hands its columns and then its rows to `sink`, checked
// as for the table below, without storing them: at most `most_columns`
// columns. Throws DatabaseError as below.
void read_csv_table(FileSystem& files, const std::string& path, char delimiter, std::size_t most_columns,
                    TableRowSink& sink);

// Reads `path` and creates `table_name` in `memory`: every column of the
// file, `line` and `item` as integers, the rest as text. Throws
// DatabaseError naming the file, and the line and column where there is one.
void load_csv_table(FileSystem& files, const std::string& path, char delimiter, const std::string& table_name,
                    sqlite3* memory);

}  // namespace kelvane
