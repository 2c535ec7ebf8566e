// What the record of a run shows of its computed rows: the whole number
// replaced, where the value came from, the items to capture, and the
// problems the check found in working them out.
#pragma once

#include "run_record.h"
#include "run_rows.h"

namespace kelvane {

// Adds to the planned record of `row` what it shows of a computed row.
void add_computed_facts(const ChangeRow& row, RowRecord& record);

// The rows whose op, param or format the check refused, or whose text could
// not be worked out, fail with that problem.
void mark_computed_problems(const FileRows& file, FileRecord& record);

}  // namespace kelvane
