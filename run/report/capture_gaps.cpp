// Telling which rows the capture cannot take back.
#include "capture_gaps.h"

#include <map>
#include <optional>
#include <string_view>

#include "printable_text.h"
#include "utf.h"

namespace kelvane {
namespace {

// A new text the item rule reads as exactly one number and nothing else:
// only then is the item counted as before and the line holds nothing more.
bool one_number_alone(std::string_view text) {
  return !text.empty() && text.find_first_not_of("-.0123456789") == std::string_view::npos;
}

struct Shifter {
  std::int32_t item;
  std::string text;
};

std::string gap_of(const ChangeRow& row, const RowRecord& record, const std::optional<Shifter>& earlier,
                   const RewriteOptions& options, bool line_ends_change) {
  if (!one_number_alone(row.cntnt))
    return "its new text " + quoted(row.cntnt) + " is not one number alone, so putting " +
           quoted(record.text_before_run) + " back in its item leaves the line other than it was";
  if (earlier)
    return "an earlier row of its line (item " + std::to_string(earlier->item) + ", " + quoted(earlier->text) +
           ") changes how the numbers after it are counted";
  if (options.keep_columns &&
      utf8_to_utf16(row.cntnt).size() != utf8_to_utf16(record.text_before_run).size())
    return "--keep-columns moved blanks beside it, which the capture does not move back";
  if (line_ends_change) return "--crlf changes the file's line ends, which the capture does not change back";
  return {};
}

}  // namespace

void mark_capture_gaps(const FileRows& file, FileRecord& record, const RewriteOptions& options,
                       bool line_ends_change) {
  // By line: the first row whose text shifts the numbers after it.
  std::map<std::int32_t, Shifter> shifters;
  for (std::size_t i = 0; i < file.rows.size() && i < record.rows.size(); ++i) {
    const ChangeRow& row = file.rows[i];
    RowRecord& planned = record.rows[i];
    if (planned.status == RowStatus::kFailed || planned.text_before_run.empty()) continue;
    const std::int32_t line = std::max(row.line, 1);
    const auto shifter = shifters.find(line);
    planned.capture_gap = gap_of(row, planned, shifter == shifters.end() ? std::nullopt : std::optional(shifter->second),
                                 options, line_ends_change);
    if (!one_number_alone(row.cntnt) && shifter == shifters.end()) shifters[line] = {row.item, row.cntnt};
  }
}

}  // namespace kelvane
