// Selecting one run's rows of a change table.
#include "run_selection.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "name_compare.h"

namespace kelvane {

// The first match wins: columns "fname", "RUN", "run" give "RUN".
std::optional<std::string> run_column_of(const std::vector<std::string>& columns) {
  for (const std::string& column : columns)
    if (same_name(column, "run")) return column;
  return std::nullopt;
}

std::string run_of(const Value& run) { return value_text(run); }

RunSelection::RunSelection(std::string table_name, bool table_has_run_column,
                           std::optional<std::string> run_id)
    : table_name_(std::move(table_name)), has_column_(table_has_run_column), run_id_(std::move(run_id)) {
  // Reads the members, since the parameters have been moved from by now. An empty but present run
  // id counts as given.
  if (run_id_ && !has_column_)
    throw RunSelectionError("--run=" + *run_id_ + ": table \"" + table_name_ +
                            "\" has no run column, so it holds one run only; leave --run out",
                            table_name_);
}

bool RunSelection::selects(const Value& run) {
  if (!has_column_) return true;
  const std::string id = run_of(run);
  // Shared rows leave before being noted or counted, so a table holding nothing else still fails
  // in finish() when a run is asked for.
  if (id.empty()) return true;
  // Allows one id past kListedRuns: with runs 1 to 30, eleven are kept, ten are printed, and the
  // eleventh only tells runs_listed() to add "...".
  if (first_runs_.size() <= kListedRuns && std::find(first_runs_.begin(), first_runs_.end(), id) == first_runs_.end())
    first_runs_.push_back(id);
  // Without a run id this is false, yet the id was noted above for finish() to list.
  const bool mine = run_id_ && id == *run_id_;
  run_found_ = run_found_ || mine;
  return mine;
}

std::string RunSelection::runs_listed() const {
  if (first_runs_.empty()) return "no run has rows of its own";
  std::string listed = "its runs: ";
  for (std::size_t i = 0; i < first_runs_.size() && i < kListedRuns; ++i)
    listed += (i ? ", " : "") + first_runs_[i];
  return listed + (first_runs_.size() > kListedRuns ? ", ..." : "");
}

void RunSelection::finish() const {
  if (!has_column_) return;
  // Thrown here and not in the constructor because the message lists ids that selects() has
  // gathered.
  if (!run_id_)
    throw RunSelectionError("table \"" + table_name_ + "\" has a run column: choose the run with --run=ID (" +
                            runs_listed() + ")",
                            table_name_);
  // A mistyped id would otherwise give a run of the shared rows alone, and
  // exit 0 as if it were the run meant.
  if (!run_found_)
    throw RunSelectionError("--run=" + *run_id_ + ": table \"" + table_name_ + "\" has no rows for run " +
                            *run_id_ + " (" + runs_listed() + ")",
                            table_name_);
}

}  // namespace kelvane
