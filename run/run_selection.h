// Which rows of a change table belong to one run. A table may carry a `run`
// column so that one table drives many runs: a run takes its own rows and
// the rows whose run is empty or NULL, which every run shares.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "errors.h"
#include "value.h"

namespace kelvane {

// The table and the run asked for do not fit together: a run column without
// --run, --run without a run column, or a run the table has no rows for.
class RunSelectionError : public DatabaseError {
 public:
  RunSelectionError(const std::string& message, std::string table) : DatabaseError(message, {}, std::move(table)) {}
};

// The table's run column as the table spells it ("run" in any case), if it
// has one.
std::optional<std::string> run_column_of(const std::vector<std::string>& columns);

// The run a row belongs to, compared as text so that 7 and "7" are one run;
// empty for a row every run shares.
std::string run_of(const Value& run);

class RunSelection {
 public:
  // Throws RunSelectionError when `run_id` is given for a table without a
  // run column: the run asked for cannot be told apart.
  RunSelection(std::string table_name, bool table_has_run_column, std::optional<std::string> run_id);

  bool table_has_run_column() const { return has_column_; }

  // Whether a row with this run value belongs to the run; notes the run ids
  // it meets, for the messages of finish().
  bool selects(const Value& run);

  // After the last row: throws RunSelectionError when the table has a run
  // column and no run was asked for, or the run asked for has no row of its
  // own. Both name --run and list the table's first runs.
  void finish() const;

 private:
  std::string runs_listed() const;

  static constexpr std::size_t kListedRuns = 10;

  std::string table_name_;
  bool has_column_;
  std::optional<std::string> run_id_;
  bool run_found_ = false;
  std::vector<std::string> first_runs_;  // distinct, in the table's order, up to kListedRuns + 1
};

}  // namespace kelvane
