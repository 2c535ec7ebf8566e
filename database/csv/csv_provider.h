// A CSV or TSV file as the database: one table, named after the file.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "file_system.h"
#include "provider.h"

namespace kelvane {

// ',' for a name ending in .csv, a tab for .tsv (in any case); nothing for
// any other name. The content cannot tell a CSV file, so the name does.
std::optional<char> csv_delimiter_of(const std::string& path);

// The one table a CSV file holds: the file's name without folder and
// extension ("plans/changes.csv" holds "changes").
std::string csv_table_name(const std::string& path);

// For statements, reads the file into SQLite at once, so that a bad file
// fails at connect; for a walk over the rows, reads nothing until asked (a
// statement then copies the table at its first use). Throws DatabaseError
// naming the file, the line and the column.
std::unique_ptr<Provider> open_csv_provider(FileSystem& files, const std::string& path, char delimiter,
                                            TableUse use = TableUse::kStatements);

}  // namespace kelvane
