// The check before changing found rows or files that would fail.
#pragma once

#include <string>
#include <vector>

#include "errors.h"
#include "problem_list_error.h"
#include "run_record.h"

namespace kelvane {

// Thrown before any file is touched. The message lists the problems ("file:
// line:item: what" or "file: what"); the record (every row, none applied)
// is kept for the change report.
class PlanCheckError : public ProblemList, public RowError {
 public:
  PlanCheckError(std::vector<std::string> problems, RunRecord record);

  const RunRecord& record() const { return record_; }

 private:
  RunRecord record_;
};

}  // namespace kelvane
