// Computed rows in a session.
#include "computed_step.h"

#include <algorithm>

#include "computed_rows.h"
#include "values_file.h"

namespace kelvane {
namespace {

// Gathers the parameter values once when the step is built, then applies them to the rows of a
// change table. table_request settles whether the run id still applies to the table, and resolve
// has the rows computed before it names the values left over. resolve must run before backup_mode
// is asked, since it sets the flag backup_mode reads.
bool has_computed_columns(const std::vector<FileRows>& files) {
  return std::any_of(files.begin(), files.end(), [](const FileRows& file) {
    return std::any_of(file.rows.begin(), file.rows.end(),
                       [](const ChangeRow& row) { return row.computed().has_columns(); });
  });
}

}  // namespace

ComputedRowsStep::ComputedRowsStep(const RunRequest& request, FileSystem& files) : request_(request), files_(files) {
  if (!request.values_path.empty())
    values_hold_runs_ = read_values_file(request.values_path, request.run_id, values_, files).has_run_column;
  for (const std::string& option : request.value_options) {
    auto [name, value] = read_value_option(option);
    values_.set(std::move(name), value);
  }
}

RunRequest ComputedRowsStep::table_request(Provider& provider, const std::string& table) const {
  RunRequest request = request_;
  if (values_hold_runs_ && !table_run_column(provider, table)) request.run_id.reset();
  return request;
}

void ComputedRowsStep::resolve(std::vector<FileRows>& files, RunObserver& observer) {
  // Not the same test as the one below: a literal row with a stray format has the columns but
  // computes nothing, so it is still checked while the backup mode stays as asked.
  computed_ = has_computed_rows(files);
  // A table without the columns is passed on as it is.
  if (has_computed_columns(files))
    resolve_computed_rows(files, {&values_, request_.template_folder, request_.rewrite.keep_columns, &files_});
  if (const std::vector<std::string> unused = values_.unused(); !unused.empty()) {
    std::string names;
    for (const std::string& name : unused) names += (names.empty() ? "" : ", ") + name;
    observer.warned("warning: no row uses the value of " + names + " (" + values_.sources() + "): a misspelt name?");
  }
}

}  // namespace kelvane
