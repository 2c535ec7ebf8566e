// Computed rows in a session.
#include "computed_file_work.h"

#include <algorithm>

#include "computed_rows.h"
#include "values_file.h"

namespace kelvane {

// The values file is read first, then the --value options are set one by one in the order given.
ComputedRowsSetup::ComputedRowsSetup(const RunOptions& options) : options_(options) {
  if (!options.values_path.empty())
    values_hold_runs_ = read_values_file(options.values_path, options.run_id, values_).has_run_column;
  for (const std::string& option : options.value_options) {
    auto [name, value] = read_value_option(option);
    values_.set(std::move(name), value);
  }
}

// Takes the rows by value, works on that copy and returns it. The --backup=each refusal holds only
// without a template folder: with one, the base is read from the template, not from a .bak.
std::vector<FileRows> ComputedRowsSetup::resolved(std::vector<FileRows> rows, std::ostream& warnings) {
  computed_ = has_computed_rows(rows);
  const bool in_place = options_.template_folder.empty();
  if (computed_ && in_place && options_.backup_each_asked)
    throw ComputedRowsError(
        "--backup=each: the table has computed rows (op mul or add, or a param), which read their base from the "
        "first .bak; a .bak made by each run would make them compound. Leave --backup out: such a table keeps the "
        "first .bak");
  resolve_computed_rows(rows, {&values_, options_.template_folder, options_.rewrite.keep_columns});
  // Asked only after the rows are worked out, because it is there that the names are looked up.
  if (const std::vector<std::string> unused = values_.unused(); !unused.empty()) {
    std::string names;
    for (const std::string& name : unused) names += (names.empty() ? "" : ", ") + name;
    warnings << "kelvane: warning: no row uses the value of " << names << " (" << values_.sources()
             << "): a misspelt name?" << std::endl;
  }
  return rows;
}

void ComputedFileWork::check(const std::vector<FileRows>& files) {
  file_ = 0;
  row_ = 0;
  // A table without the columns is passed on as it is, without a copy.
  const bool columns = std::any_of(files.begin(), files.end(), [](const FileRows& file) {
    return std::any_of(file.rows.begin(), file.rows.end(), [](const FileRow& row) { return row.computed.has_columns(); });
  });
  // A table without the columns still passes through here as an empty list: that resets computed()
  // to false and still warns of values no row uses.
  resolved_ = setup_.resolved(columns ? files : std::vector<FileRows>{}, warnings_);
  work_.check(columns ? resolved_ : files);
}

// The work below answers first, and only its kEachRun is turned into kKeepFirst. The answer rests
// on the last rows worked out, so it is meaningful only after check().
BackupMode ComputedFileWork::backup_mode(BackupMode asked) {
  const BackupMode mode = work_.backup_mode(asked);
  return setup_.computed() && mode == BackupMode::kEachRun ? BackupMode::kKeepFirst : mode;
}

void ComputedFileWork::file_started(std::size_t file_number) {
  file_ = file_number;
  row_ = 0;
  work_.file_started(file_number);
}

// Rows are matched by position, not by content, so the calls must come once per row in table order
// after file_started(). In file 2 the third call takes resolved_[1].rows[2]. Outside the
// worked-out rows, as with a table without the columns, the row goes on unchanged.
void ComputedFileWork::apply_change(const ChangeRow& row) {
  if (file_ < 1 || file_ > resolved_.size() || row_ >= resolved_[file_ - 1].rows.size()) {
    work_.apply_change(row);
    return;
  }
  const FileRow& resolved = resolved_[file_ - 1].rows[row_++];
  work_.apply_change({row.fname, resolved.line, resolved.item, resolved.cntnt, resolved.computed.reach});
}

void ComputedFileWork::apply_rows(const FileRows& file) {
  if (file_ < 1 || file_ > resolved_.size()) {
    work_.apply_rows(file);
    return;
  }
  work_.apply_rows(resolved_[file_ - 1]);
}

}  // namespace kelvane
