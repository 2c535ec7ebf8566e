// The record's view of computed rows.
#include "computed_record.h"

namespace kelvane {

void add_computed_facts(const ChangeRow& row, RowRecord& record) {
  const ComputedRow& computed = row.computed();
  if (!computed.computed || !computed.problem.empty()) return;
  record.base = computed.note;
  if (record.status != RowStatus::kWouldApply) return;
  // The text replaces the whole number, so the whole number is what it replaced.
  if (!computed.old_number.empty()) record.old_text = computed.old_number;
  if (!computed.number_before_run.empty()) record.text_before_run = computed.number_before_run;
  record.items_before_run = computed.items_before_run;
}

void mark_computed_problems(const FileRows& file, FileRecord& record) {
  for (std::size_t i = 0; i < file.rows.size() && i < record.rows.size(); ++i) {
    const std::string& problem = file.rows[i].computed().problem;
    if (problem.empty()) continue;
    record.rows[i].status = RowStatus::kFailed;
    record.rows[i].problem = problem;
  }
}

}  // namespace kelvane
