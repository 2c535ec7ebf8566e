// Values files, told apart by their content whatever their name: a CSV file
// with a header (one parameter a row, `name,value`, or one a column, with
// one row per run), the parameters file that optimisers such as DAKOTA
// write for an analysis driver (`N variables` then `value name` lines, or
// `{ DAKOTA_VARS = N }` then `{ name = value }` lines), and the parameter
// value file of the PEST family (`single point` or `double point`, then
// `name value scale offset` lines).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "file_system.h"
#include "parameter_values.h"

namespace kelvane {

// What a values file says of runs.
struct ValuesFileRuns {
  // The file has a run column, so a run id picks its values.
  bool has_run_column = false;
};

// Reads the values of run `run_id` (or of the one run a file holds) from
// `text` into `values`; `label` names the file in messages. Throws
// ValuesError naming the line for a malformed file, a name given twice, a
// value that is not a finite number, and a run the file does not hold.
ValuesFileRuns read_values_text(std::string_view text, const std::string& label,
                                const std::optional<std::string>& run_id, ParameterValues& values);

// The same for the file at `path`, read through the file seam; FileIoError
// when it cannot be read.
ValuesFileRuns read_values_file(const std::filesystem::path& path, const std::optional<std::string>& run_id,
                                ParameterValues& values, FileSystem& files);

}  // namespace kelvane
