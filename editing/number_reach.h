// How far a computed value's text reaches beyond its item. The item rule
// reads "+1.5E-03" as the items 1.5 and -03, with "+" and "E" outside them;
// a computed value replaces the number whole, from the '+' through its
// exponent, so that "3.0E-03" goes where "1.5E-03" stood and the line keeps
// its items, and a '+' never stands before a new '-'.
#pragma once

#include <cstdint>
#include <map>

namespace kelvane {

struct NumberReach {
  // The '+' directly before the item.
  bool plus = false;
  // 0: no exponent. Otherwise the exponent directly after the item: these
  // bytes (its letter E, e, D or d, and a '+' where one is written), then the
  // next item, its digits (with a '-' where it is negative).
  int exponent_gap = 0;

  bool any() const { return plus || exponent_gap > 0; }
  bool operator==(const NumberReach&) const = default;
};

// The reaches of a line's replaced items, by the item's number as read.
using NumberReaches = std::map<std::int64_t, NumberReach>;

// The reach of item `item` as read: none where it has no entry.
inline NumberReach reach_of(const NumberReaches& reaches, std::int64_t item) {
  const auto found = reaches.find(item);
  return found == reaches.end() ? NumberReach{} : found->second;
}

// Whether `byte` may stand at `at` (0 or 1) of an exponent's gap.
inline bool fits_exponent_gap(char byte, int at) {
  return at == 0 ? (byte == 'E' || byte == 'e' || byte == 'D' || byte == 'd') : byte == '+';
}

}  // namespace kelvane
