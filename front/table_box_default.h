// The table box for a database that is a CSV file (the file holds one table,
// named after it) or a workbook of one sheet, so the user need not type it.
#pragma once

#include <optional>
#include <string>

namespace kelvane {

// The name the table box should take before "db connect": the CSV file's
// table or the workbook's one sheet, when the database (`db_name`, or the
// database box's text while `db_name` is "?") is such a file and the table
// box still holds its design value or nothing (in brackets where it is not a
// plain SQL name). Nothing when the box stays as it is.
std::optional<std::string> table_box_for_database(const std::string& db_name, const std::string& database_box_text,
                                                  const std::string& table_box_text);

}  // namespace kelvane
