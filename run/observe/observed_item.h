// The value an observation reads at one item of a model's output line. A
// model writes what the item rule never sees as an item (a Fortran field
// that overflowed, `*****`; NaN, Inf): those count as items here, so that
// the count never shifts silently onto the next column, and reading one
// fails. A number keeps the exponent glued to it, as computed rows read
// their base.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "number_in_line.h"

namespace kelvane {

// The items of an output line, in order: the item rule's items, the runs of
// `*` between blanks or separators, and the words NaN, Inf and Infinity (any
// case, a sign before them included).
std::vector<ByteSpan> observed_items_of(std::string_view line);

// The number read, its text as the line holds it (`+1.0D+00`).
struct ObservedNumber {
  std::string text;
  ByteSpan item;  // the addressed item, for messages
};

// Why the item is no value: "the line has 3 items", "\"*****\" is a Fortran
// overflow, not a number", "the exponent of \"1.5E-03\" (item 2), not a
// number of its own".
struct ObservedProblem {
  std::string text;
};

using ObservedValue = std::variant<ObservedNumber, ObservedProblem>;

// Item `item` (from 1) of `line` read as one number.
ObservedValue observed_value(std::string_view line, std::int64_t item);

// The item of observed_items_of that item `item` of the item rule (as a
// key resolves to) stands in: later by the overflows and words before it.
// Out of range, `item` as it is.
std::int64_t observed_item_of_rule_item(std::string_view line, std::int64_t item);

// `text` with the exponent letter D or d written E or e, as a reader of C
// numbers takes it.
std::string with_e_exponent(std::string_view text);

}  // namespace kelvane
