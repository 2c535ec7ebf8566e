// What a table does that is allowed but rarely meant, said on stderr before
// the run (and the dry run) goes on: rows that name one item twice with
// different texts, and a table with no rows at all.
#pragma once

#include <string>
#include <vector>

#include "run_rows.h"

namespace kelvane {

// One line for each file, line and item that two or more rows name with
// different texts: "crop.par line 2 item 1: 2 rows with different texts,
// "8.0" then "9.5"; the last one is applied". The rows are in run order.
std::vector<std::string> duplicate_row_warnings(const std::vector<FileRows>& files);

// When the run has no rows: "nothing was changed: table "plan" has no rows".
std::vector<std::string> empty_table_notice(const std::vector<FileRows>& files,
                                            const std::string& table_name);

}  // namespace kelvane
