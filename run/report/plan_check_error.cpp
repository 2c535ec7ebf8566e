// The failed check's wording.
#include "plan_check_error.h"

namespace kelvane {

// ProblemList is the first base, so its message is already built when RowError's constructor asks
// for it.
PlanCheckError::PlanCheckError(std::vector<std::string> problems, RunRecord record)
    : ProblemList("nothing was changed: ", "problems found; nothing was changed:", std::move(problems)),
      RowError(ProblemList::message()),
      record_(std::move(record)) {}

}  // namespace kelvane
