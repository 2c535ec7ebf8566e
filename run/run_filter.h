// The SQL that picks one run's rows out of a change table: more rows, never
// fewer, than RunSelection takes (it decides), written so that an index on
// the run column can serve it and a table without one is scanned once.
#pragma once

#include <string>
#include <vector>

#include "provider.h"

namespace kelvane {

// A WHERE clause (and the ORDER BY that keeps the table's order) to append
// to a SELECT of the table, with its text parameters in order.
struct RunFilter {
  std::string sql;
  std::vector<std::string> params;
};

// Every row whose run value can read as `run_id` (as text, integer, REAL or
// bytes) or is empty or NULL, in rowid order. Only for a table whose rows
// have a rowid of their own: an index gives its rows in its own order.
RunFilter indexed_run_filter(const std::string& run_column, const std::string& run_id);

// The same rows and more, in the order of a scan, for any table or view.
RunFilter scanned_run_filter(const std::string& run_column, const std::string& run_id);

// The filter for `table_name` (whose columns are `columns`): the indexed one
// where the rows carry a rowid no column hides, the scanned one otherwise
// (a view, a table WITHOUT ROWID).
RunFilter run_filter(Provider& provider, const std::string& table_name, const std::vector<std::string>& columns,
                     const std::string& run_column, const std::string& run_id);

}  // namespace kelvane
