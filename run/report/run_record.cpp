// Wording the run record for people: the dry run's lines and the problems
// that the check before changing reports.
#include "run_record.h"

#include <algorithm>

#include "printable_text.h"

namespace kelvane {
namespace {

std::string row_place(const FileRecord& file, const RowRecord& row) {
  // A key that did not resolve has no line: its problem names the key.
  if (row.keyed && !row.keyed->problem.empty()) return escape_control_bytes(file.fname);
  const std::string place =
      escape_control_bytes(file.fname) + ":" + std::to_string(row.line) + ":" + std::to_string(row.item);
  return row.keyed ? place + " (" + escape_control_bytes(row.keyed->shown) + ")" : place;
}

// Whether the row's old text is known and nothing stands in its way.
bool applies(const RowRecord& row) {
  return row.status == RowStatus::kWouldApply || row.status == RowStatus::kApplied;
}

}  // namespace

std::string outcome_text(const RowRecord& row) {
  switch (row.status) {
    case RowStatus::kWouldApply: return "would apply";
    case RowStatus::kApplied: return "applied";
    case RowStatus::kFailed: return row.problem;
    case RowStatus::kNotReached: return "not reached";
  }
  return {};
}

std::string plan_line(const FileRecord& file, const RowRecord& row) {
  const std::string base = row.base.empty() ? "" : " (" + escape_control_bytes(row.base) + ")";
  return row_place(file, row) + ": " +
         (applies(row) ? escape_control_bytes(row.old_text) + " -> " + escape_control_bytes(row.new_text) + base
                       : escape_control_bytes(outcome_text(row)));
}

void add_plan_problems(const FileRecord& file, std::vector<std::string>& problems) {
  if (!file.problem.empty()) {
    problems.push_back(escape_control_bytes(file.fname) + ": " + file.problem);
    return;
  }
  for (const RowRecord& row : file.rows)
    if (row.status == RowStatus::kFailed)
      problems.push_back(row_place(file, row) + ": " + escape_control_bytes(row.problem));
}

std::vector<std::string> plan_problems(const RunRecord& record) {
  std::vector<std::string> problems;
  for (const FileRecord& file : record) add_plan_problems(file, problems);
  return problems;
}

RowSet plan_row_set(const FileRecord& file, PlanView view) {
  RowSet set;
  if (view == PlanView::kNow) set.columns = {"line", "item", "cntnt", "now"};
  else set.columns = {"line", "item", "cntnt", "old", "outcome"};
  // A file with keyed rows shows what each key resolved by; others keep their columns.
  const bool keys = std::any_of(file.rows.begin(), file.rows.end(), [](const RowRecord& row) { return row.keyed; });
  if (keys) set.columns.emplace_back("key");
  set.rows.reserve(file.rows.size());
  for (const RowRecord& row : file.rows) {
    std::vector<Value> values{std::int64_t{row.line}, std::int64_t{row.item}, row.new_text};
    // One column says it all: the text now where the row would apply, else why not.
    if (view == PlanView::kNow) values.emplace_back(applies(row) ? row.old_text : outcome_text(row));
    else values.insert(values.end(), {row.old_text, outcome_text(row)});
    if (keys) values.emplace_back(row.keyed ? Value{row.keyed->shown} : Value{});
    set.rows.push_back(std::move(values));
  }
  return set;
}

void mark_not_run(RunRecord& record) {
  for (FileRecord& file : record)
    for (RowRecord& row : file.rows)
      if (row.status == RowStatus::kWouldApply) row.status = RowStatus::kNotReached;
}

}  // namespace kelvane
