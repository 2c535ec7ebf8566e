// Streaming a line with items replaced and the other characters kept in
// their columns (--keep-columns). Runs of blanks are held as counts, never
// as bytes, so no line is held whole however long it is.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "text_encoding.h"
#include "column_fit.h"
#include "item_stream.h"
#include "line_reader.h"
#include "line_writer.h"

namespace kelvane {

// Writes `count` blanks.
void write_blanks(LineWriter& out, std::int64_t count);

struct KeptColumnsCopy {
  bool found = false;  // the line has the item
  ColumnFit fit;       // where it was found: whether the new text fitted
};

// Writes the reader's current line to `out` with item `item` replaced by
// `text` and the other characters in their columns, followed by its line
// end. Where the text does not fit, stops at once: the caller throws the copy
// away.
KeptColumnsCopy copy_line_keeping_columns(LineReader& in, LineWriter& out, std::int64_t item,
                                          std::u16string_view text, const ItemBytes& item_bytes,
                                          const TextEncoding& encoding);

// The blanks at the two ends of a gap (the non-members between two items, or
// before the first or after the last): `lead` before its first other
// character, `trail` after its last. A gap of blanks alone has only `lead`.
struct GapBlanks {
  std::int64_t lead = 0;
  std::int64_t trail = 0;
  bool operator==(const GapBlanks&) const = default;
};

// Gaps by number: gap n lies just after item n as read (gap 0 before item 1).
using GapEdits = std::map<std::int64_t, GapBlanks>;

// Writes the reader's current line to `out` with the items of `replacements`
// replaced (with their '+' and exponent where `reaches` says so) and the
// gaps of `gaps` given those blanks, followed by its line end. False when
// the line lacks one of those items or gaps.
bool copy_laid_out_line(LineReader& in, LineWriter& out, const ItemReplacements& replacements,
                        const GapEdits& gaps, const ItemBytes& item_bytes,
                        const TextEncoding& encoding, const NumberReaches& reaches = {});

}  // namespace kelvane
