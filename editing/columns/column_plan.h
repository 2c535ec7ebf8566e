// The blanks of one line as the plan follows rows with --keep-columns: each
// row's new text takes its columns from, or gives them to, the blanks beside
// it, which may lie in the gaps as read or in earlier rows' new texts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "charset.h"
#include "column_copy.h"
#include "column_fit.h"
#include "line_layout.h"
#include "line_state.h"
#include "number_reach.h"

namespace kelvane {

class ColumnLine {
 public:
  explicit ColumnLine(const LineLayout& layout);

  struct Placement {
    ColumnFit fit;
    std::u16string written;  // the new text with the blanks added beside it
  };

  // Replaces item `inner` of item `item`'s new text in `state` (inner 0: item
  // `item` as read) by `text`, with the blanks beside it resized. Changes
  // nothing when the text does not fit.
  Placement place(LineState& state, std::int64_t item, std::int64_t inner,
                  std::u16string_view text, const charset& set);

  // Replaces the number at item `item` as read, with its '+' and exponent
  // as `reach` says, by `text`, with the blanks beside it resized. The '+'
  // counts as part of the field, and keeps it from growing to the left.
  Placement place_number(LineState& state, std::int64_t item, const NumberReach& reach,
                         std::u16string_view text, const charset& set);

  // The gaps whose blanks differ from the line as read.
  GapEdits edits() const;

 private:
  struct Side {
    std::int64_t blanks = 0;
    bool solid = false;
  };

  Side blanks_before(const LineState& state, std::int64_t gap) const;
  Side blanks_after(const LineState& state, std::int64_t gap) const;
  void take_before(LineState& state, std::int64_t gap, std::int64_t count);
  void take_after(LineState& state, std::int64_t gap, std::int64_t count);

  std::map<std::int64_t, GapFacts> gaps_;
  std::map<std::int64_t, GapFacts> as_read_;
  std::map<std::int64_t, std::int64_t> widths_;
};

}  // namespace kelvane
