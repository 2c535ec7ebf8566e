// One rewrite for many rows: plan the file, then copy it once with the plan
// applied, through the same safe replacement as a single row.
#include "file_update_rows.h"

#include "file_errors.h"
#include "file_rewrite.h"

namespace kelvane {

namespace {

// The rows one by one would each guess the encoding from the file as the
// rows before left it; the plan's guess, made from the file as it was, holds
// for all of them instead.
void update_one_by_one(std::string_view fn, std::span<const RowChange> rows, charset cset,
                       RewriteWaits& waits, const CodePage& code_page,
                       const RewriteOptions& options, const FilePlan& plan) {
  RewriteOptions settled = options;
  settled.encoding =
      plan.encoding.is_utf8() ? EncodingChoice::kUtf8 : EncodingChoice::kWindows1252;
  for (const RowChange& row : rows)
    file_update(fn, row.line, row.item, row.text, cset, waits, code_page, settled);
}

// The error the rows one by one would stop with at the plan's failed row.
[[noreturn]] void throw_row_error(const std::filesystem::path& path, const PlannedRow& planned,
                                  const RowChange& row) {
  if (planned.outcome == RowOutcome::kNoRoom)
    throw NoRoomError(path, planned.line, planned.item, row.text, planned.room);
  throw MissingItemError(path, planned.line, planned.item);
}

}  // namespace

FilePlan file_update_rows(std::string_view fn, std::span<const RowChange> rows, charset cset,
                          RewriteWaits& waits, const CodePage& code_page,
                          const RewriteOptions& options) {
  FilePlan plan = plan_file(fn, rows, cset, code_page, options);
  if (!plan.exact) {
    update_one_by_one(fn, rows, cset, waits, code_page, options, plan);
    return plan;
  }
  if (rows.empty()) return plan;
  const std::optional<std::size_t> failed = plan.failed_row();
  std::filesystem::path path;
  rewrite_file(
      fn, waits,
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
