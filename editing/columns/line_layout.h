// What --keep-columns needs to know of a line that rows edit, read without
// holding the line: the widths of the items rows replace and the blanks of
// the gaps beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

#include "column_copy.h"
#include "item_stream.h"
#include "line_reader.h"

namespace kelvane {

struct GapFacts {
  GapBlanks blanks;
  bool middle = false;  // the gap holds something other than blanks
  bool last = false;    // the line ends in this gap: no item follows
};

struct LineLayout {
  LineItems items;
  std::map<std::int64_t, std::int64_t> widths;  // of the wanted items, by number
  std::map<std::int64_t, GapFacts> gaps;        // the gaps beside them (see GapEdits)
};

// Reads the reader's current line to its end, as read_line_items does, and
// learns the layout around the items numbered in `wanted`.
LineLayout read_line_layout(LineReader& in, const std::set<std::int64_t>& wanted,
                            const ItemBytes& item_bytes, std::size_t limit);

}  // namespace kelvane
