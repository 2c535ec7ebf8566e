// A line's items and the number written at one of them, looked at on the
// line's bytes: the item rule's members are ASCII, so a byte is a member or
// not whatever the file's encoding. A computed row needs the whole number at
// its item, from a '+' directly before it through an exponent directly after
// it, in the file it reads its base from and in the line as the run finds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "number_reach.h"

namespace kelvane {

struct ByteSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The items of `line`, in order: maximal runs of '-', '.' and digits.
std::vector<ByteSpan> items_of(std::string_view line);

// The number at item `item` (counted from 1) of a line with `items`.
struct NumberAt {
  ByteSpan item;
  ByteSpan whole;        // from the '+' through the exponent
  NumberReach reach;     // what `whole` holds beyond the item
  ByteSpan exponent;     // the exponent's item, where there is one
};

// Nothing where the line has no such item.
std::optional<NumberAt> number_at(std::string_view line, const std::vector<ByteSpan>& items, std::int64_t item);

// Whether item `item` is the exponent of the number before it (the 03 of
// 1.5E-03, the 5 of 1e5).
bool is_exponent_item(std::string_view line, const std::vector<ByteSpan>& items, std::int64_t item);

// Where item `item` is one of exactly two whole numbers joined by one comma
// (`0,75`, `-1,5`), the pair: a number with a decimal comma, as far as the
// bytes tell. Nothing for a longer list (`1,65,125`), decimals with a point
// (`1.5,2.5`) or a comma with a blank after it.
std::optional<ByteSpan> decimal_comma_pair(std::string_view line, const std::vector<ByteSpan>& items, std::int64_t item);

// `line` with `span` replaced by `text`.
std::string replaced(std::string_view line, ByteSpan span, std::string_view text);

inline std::string_view text_of(std::string_view line, ByteSpan span) {
  return line.substr(span.begin, span.end - span.begin);
}

}  // namespace kelvane
