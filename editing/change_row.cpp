// The table's text is UTF-8 and the rewrite works in UTF-16, and a change row
// replaces a number (num_chars), so every driver converts and calls alike.
#include "change_row.h"

#include "charset.h"
#include "file_rewrite.h"
#include "file_update_rows.h"
#include "utf.h"

namespace kelvane {

void apply_change_row(const ChangeRow& row, RewriteWaits& waits, const RewriteOptions& options) {
  if (row.reach.any()) {
    // Only the plan of a file knows a number's '+' and exponent.
    const RowChange change{row.line, row.item, utf8_to_utf16(row.cntnt), row.reach};
    file_update_rows(row.fname, std::span(&change, 1), num_chars, waits, CodePage::windows_1252(), options);
    return;
  }
  file_update(row.fname, row.line, row.item, utf8_to_utf16(row.cntnt), num_chars, waits,
              CodePage::windows_1252(), options);
}

}  // namespace kelvane
