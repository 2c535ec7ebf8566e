// One rewrite for many rows: plan the file, then copy it once with the plan
// applied, through the same safe replacement as a single row.
#include "file_update_rows.h"

#include "control_text.h"
#include "edit_errors.h"
#include "file_errors.h"
#include "file_rewrite.h"
#include "parameter_path.h"

namespace kelvane {

namespace {

// The error the rows one by one would stop with at the plan's failed row.
[[noreturn]] void throw_row_error(const std::filesystem::path& path, const PlannedRow& planned,
                                  const LineChange& row) {
  if (planned.outcome == RowOutcome::kNoRoom)
    throw NoRoomError(path, planned.line, planned.item, row.text, planned.room);
  if (planned.outcome == RowOutcome::kControlText)
    check_row_text(path, planned.line, planned.item, row.text);
  throw MissingItemError(path, planned.line, planned.item);
}

// Whether the file `fn` is still the one `plan` was read from.
bool still_as_planned(FileSystem& files, std::string_view fn, const FilePlan& plan) {
  struct stat status {};
  return plan.read_from && files.status(parameter_file_path(fn), status) == 0 &&
         stamp_of(status) == *plan.read_from;
}

}  // namespace

FilePlan file_update_rows(FileSystem& files, std::string_view fn, std::span<const LineChange> rows, charset cset,
                          RewriteWaits& waits, const CodePage& code_page, const RewriteOptions& options) {
  FilePlan plan = plan_file(files, fn, rows, cset, code_page, options);
  if (rows.empty()) return plan;
  const std::optional<std::size_t> failed = plan.failed_row();
  std::filesystem::path path;
  rewrite_file(
      files, fn, waits,
      [&](LineReader& in, LineWriter& out, const std::filesystem::path& file) {
        path = file;
        // As with one row: a row that fails before anything changed leaves no rewrite.
        if (!plan.changes_file()) throw_row_error(path, plan.rows[*failed], rows[*failed]);
        write_planned_copy(in, out, plan, cset, code_page, file);
      },
      options);
  if (failed) throw_row_error(path, plan.rows[*failed], rows[*failed]);
  return plan;
}

FilePlan file_update_planned(FileSystem& files, std::string_view fn, std::span<const LineChange> rows,
                             const FilePlan& plan, charset cset, RewriteWaits& waits, const CodePage& code_page,
                             const RewriteOptions& options) {
  // A plan with a failed row never reaches a rewrite; one that changes
  // nothing needs none.
  if (!still_as_planned(files, fn, plan) || plan.failed_row() || !plan.changes_file())
    return file_update_rows(files, fn, rows, cset, waits, code_page, options);
  rewrite_file(
      files, fn, waits,
      [&](LineReader& in, LineWriter& out, const std::filesystem::path& path) {
        if (stamp_of(in.status()) != *plan.read_from) throw FileChangedError(path);
        write_planned_copy_by_offsets(in, out, plan, cset, code_page, path);
      },
      options);
  return plan;
}

}  // namespace kelvane
