// The observe run, from the table to the one file it writes.
#include "observe_run.h"

#include <filesystem>
#include <unordered_set>

#include "manifest_run.h"
#include "observation_forms.h"
#include "observation_read.h"
#include "observation_table.h"
#include "report_path_check.h"
#include "text_file_write.h"

namespace kelvane {
namespace {

// Carries a request through to its output in a fixed order: the form is settled, the table opened
// and its rows read, the output paths checked, the values read, and only then is anything written.
// Problems of rows and problems of values end in one list, thrown before the first write. The rows
// that were read feed all the later steps, from the path check to the text written.
const std::string kObservations = "observations";
const std::string kInstructions = "instruction file";

// A format that was given but not recognised is blamed on that option. With none given the path is
// blamed, as for `results.out`, whose suffix tells nothing.
ObserveFormat format_of(const ObserveRequest& request) {
  const std::optional<ObserveFormat> format = observe_format_of(request.format, request.path);
  if (format) return *format;
  if (!request.format.empty())
    throw OptionError("--observe-format: \"" + request.format + "\" is not csv or dakota", "--observe-format");
  throw OptionError("--observe: \"" + request.path +
                        "\" tells no form by its name (.csv, .tsv): give --observe-format=csv|dakota",
                    "--observe");
}

// No output replaces the table, what it came from or a file observed.
void check_outputs(RunTable& table, const ObserveRequest& request, const std::vector<Observation>& observations,
                   FileSystem& files) {
  std::filesystem::path here;
  if (files.current_folder(here) != 0) here = ".";
  RunInputs inputs;
  inputs.table = database_path(table.connection.connection_string(), here);
  inputs.back_ends = table.connection.provider().other_files_read();
  // Each file once: a file of many observations is one input.
  std::unordered_set<std::string> seen;
  // `insert` reports true only for a name not seen yet, so the list keeps the table's order. Names
  // are compared as text: `a.out` and `./a.out` would both be listed.
  for (const Observation& observation : observations)
    if (seen.insert(observation.fname).second) inputs.fnames.push_back(observation.fname);
  std::vector<OutputFile> outputs{{kObservations, request.path}};
  // Both outputs are checked in one call before either is written, so a bad instruction path also
  // keeps the observations from being written.
  if (!request.instructions_path.empty()) outputs.push_back({kInstructions, request.instructions_path});
  check_output_paths(outputs, inputs, files);
}

void write_output(const std::string& path, const std::string& text, const std::string& what, FileSystem& files,
                  std::ostream& standard_output) {
  if (path == "-") {
    standard_output << text;
    standard_output.flush();
    return;
  }
  replace_with_text(files, path, text, what);
}

std::string text_of(ObserveFormat format, const std::vector<Observation>& observations,
                    const ObservedValues& values, const std::optional<std::string>& run_id) {
  // The Dakota form takes no run id. The other forms do: with run 7 each line starts with a `run`
  // column.
  if (format == ObserveFormat::kDakota) return observations_dakota(observations, values);
  return observations_csv(observations, values, run_id, format);
}

}  // namespace

// ProblemList is the first base and so is built first; RowError's text comes from `message()`,
// which needs the list in place. Swapping the bases in the class would break this.
ObservationError::ObservationError(std::vector<std::string> problems)
    : ProblemList("cannot observe: ", "observations cannot be read; nothing was written:", std::move(problems)),
      RowError(message()) {}

ObserveOutcome observe_run(RunTable& table, const ObserveRequest& request, FileSystem& files,
                           std::ostream& standard_output) {
  const ObserveFormat format = format_of(request);
  const std::string table_name = open_table(table);
  ObservationTable observed = read_observations(table.connection.provider(), table_name, request.run_id);
  // This stands before the values are read, so a forbidden output path is reported even when
  // observations would fail too.
  check_outputs(table, request, observed.observations, files);
  const ObservedValues values = read_observed_values(observed.observations, files);
  // Only the problems are moved out; the observations are still needed below. Row problems come
  // first, then those of the values.
  std::vector<std::string> problems = std::move(observed.problems);
  problems.insert(problems.end(), values.problems.begin(), values.problems.end());
  if (!problems.empty()) throw ObservationError(std::move(problems));
  // The instructions first: the observations' file is the run's last word,
  // written only when everything before it was.
  if (!request.instructions_path.empty())
    write_output(request.instructions_path, observation_instructions(observed.observations, request.run_id, format),
                 kInstructions, files, standard_output);
  write_output(request.path, text_of(format, observed.observations, values, request.run_id), kObservations, files,
               standard_output);
  return {observed.observations.size()};
}

}  // namespace kelvane
