// One rewrite for many rows: plan the file, then copy it once with the plan
// applied, through the same safe replacement as a single row.
#include "file_update_rows.h"

#include "control_text.h"
#include "edit_errors.h"
#include "file_errors.h"
#include "file_rewrite.h"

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

}  // namespace kelvane
