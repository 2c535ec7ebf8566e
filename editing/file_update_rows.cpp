// One rewrite for many rows: plan the file, then copy it once with the plan
// applied, through the same safe replacement as a single row.
#include "file_update_rows.h"

#include "file_errors.h"
#include "file_rewrite.h"

namespace kelvane {

namespace {

void update_one_by_one(std::string_view fn, std::span<const RowChange> rows, charset cset,
                       RewriteWaits& waits, const CodePage& code_page) {
  for (const RowChange& row : rows)
    file_update(fn, row.line, row.item, row.text, cset, waits, code_page);
}

}  // namespace

FilePlan file_update_rows(std::string_view fn, std::span<const RowChange> rows, charset cset,
                          RewriteWaits& waits, const CodePage& code_page) {
  FilePlan plan = plan_file(fn, rows, cset, code_page);
  if (!plan.exact) {
    update_one_by_one(fn, rows, cset, waits, code_page);
    return plan;
  }
  if (rows.empty()) return plan;
  const std::optional<std::size_t> failed = plan.failed_row();
  std::filesystem::path path;
  const auto missing_item = [&] {
    const PlannedRow& row = plan.rows[*failed];
    return MissingItemError(path, row.line, row.item);
  };
  rewrite_file(fn, waits, [&](LineReader& in, LineWriter& out, const std::filesystem::path& file) {
    path = file;
    // As with one row: a row that fails before anything changed leaves no rewrite.
    if (!plan.changes_file()) throw missing_item();
    write_planned_copy(in, out, plan, cset, code_page, file);
  });
  if (failed) throw missing_item();
  return plan;
}

}  // namespace kelvane
