// A run that reads the model's outputs instead of changing its inputs: the
// observations of the table read, every one's value read from its file, and
// the values written to one file (with a PEST instruction file beside it
// where asked). Nothing else is written: no backup, no rewrite, no report.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "errors.h"
#include "file_system.h"
#include "problem_list_error.h"
#include "update_run.h"

namespace kelvane {

// What the observe run is asked for.
struct ObserveRequest {
  std::string path;               // "-": standard output
  std::string format;             // "csv", "dakota" or empty: by the path's suffix
  std::string instructions_path;  // empty: none
  std::optional<std::string> run_id;
};

// Observations that could not be read, or a table whose names do not fit:
// every problem listed, before anything is written.
class ObservationError : public ProblemList, public RowError {
 public:
  explicit ObservationError(std::vector<std::string> problems);
};

// How many observations a run read and wrote.
struct ObserveOutcome {
  std::size_t observations = 0;
};

// The run: throws OptionError for a form it cannot tell, the table's errors,
// OutputPathError for an output that may not be written where asked, and
// ObservationError; a failed run leaves the output files as they were.
ObserveOutcome observe_run(RunTable& table, const ObserveRequest& request, FileSystem& files,
                           std::ostream& standard_output);

}  // namespace kelvane
