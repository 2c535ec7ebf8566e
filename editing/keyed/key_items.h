// A keyed row's item resolved on the line it lands on: the key's own line,
// whose numbers count from after the key (negative ones leftwards from it),
// or a line below, whose numbers count from its start. Only visible numbers
// count; the result is the ordinary item, counted over the whole line.
#pragma once

#include <cstddef>

#include "key_line.h"
#include "key_scan.h"

namespace kelvane {

// Where a key stands on its line.
struct KeySpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t values = 0;  // past the key and its own "=" or "=="
};

// Where a keyed row lands: the line, and the key's line when that is another.
struct ItemTarget {
  const KeyedAddress& address;
  long line = 0;
  long key_line = 0;
  SectionKind kind = SectionKind::kWholeFile;
};

KeyedResult item_on_key_line(KeyLine& line, const ItemTarget& target, const KeySpan& span);
KeyedResult item_below_key(KeyLine& line, const ItemTarget& target);

}  // namespace kelvane
