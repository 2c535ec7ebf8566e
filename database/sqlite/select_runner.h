// Runs one statement from outside (the window, the update run) on a SQLite
// connection, under the rules that keep it to reading: exactly one SELECT,
// values only as bound parameters, every write refused.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "row_set.h"

namespace kelvane {

// Told the name of a table a statement uses that the connection does not
// hold; returns true when it has provided that table, so that the statement
// is tried again.
using MissingTableHandler = std::function<bool(std::string_view table_name)>;

// `database_label` names the database in error messages. Throws
// DatabaseError for a refused statement, a missing table or column, and any
// other failure.
RowSet run_select(sqlite3* db, std::string_view sql, const std::vector<std::string>& text_params,
                  std::string_view database_label,
                  const MissingTableHandler& on_missing_table = {});

// The same, each row handed to `sink` as SQLite steps to it; returns the
// column names. The rows count against the same bound as run_select's.
std::vector<std::string> run_select_each(sqlite3* db, std::string_view sql, const std::vector<std::string>& text_params,
                                         std::string_view database_label, const RowSink& sink,
                                         const MissingTableHandler& on_missing_table = {});

}  // namespace kelvane
