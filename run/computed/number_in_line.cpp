// Items and numbers on a line's bytes.
#include "number_in_line.h"

#include <algorithm>

#include "number_text.h"

namespace kelvane {
namespace {

// Finds the items of a line and the whole number around one of them. This test alone decides what
// an item is; '+' and the exponent letters fail it, so 1.5E+03 is two items, which number_at joins
// again through exponent_gap. Spans are byte offsets, so the items passed in must come from the
// same line.
bool is_member(char c) { return c == '-' || c == '.' || (c >= '0' && c <= '9'); }

// An exponent's digits: a '-' only where no sign stands before them.
bool is_exponent_digits(std::string_view text, bool signed_before) {
  if (!signed_before && !text.empty() && text.front() == '-') text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The gap between `item` and the next item when it is an exponent's: its
// length (1 or 2), else 0.
int exponent_gap(std::string_view line, const std::vector<ByteSpan>& items, std::size_t index) {
  if (index + 1 >= items.size()) return 0;
  const ByteSpan item = items[index];
  const ByteSpan next = items[index + 1];
  const std::size_t gap = next.begin - item.end;
  // In 1.5E-03 the gap is the E alone, as the '-' belongs to the next item; in 1.5E+03 it is "E+".
  if (gap < 1 || gap > 2 || !is_exponent_letter(line[item.end])) return 0;
  if (gap == 2 && line[item.end + 1] != '+') return 0;
  // After "E+" a '-' would be a second sign, so 1E+-3 is not taken as one number.
  return is_exponent_digits(text_of(line, next), gap == 2) ? static_cast<int>(gap) : 0;
}

bool comma_joined(std::string_view line, ByteSpan first, ByteSpan second) {
  return second.begin == first.end + 1 && line[first.end] == ',';
}

// Digits, after a '-' only at the front of the pair.
bool whole_digits(std::string_view text, bool sign_allowed) {
  if (sign_allowed && !text.empty() && text.front() == '-') text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<ByteSpan> decimal_comma_pair(std::string_view line, const std::vector<ByteSpan>& items, std::int64_t item) {
  if (item < 1 || item > static_cast<std::int64_t>(items.size())) return std::nullopt;
  std::size_t first = static_cast<std::size_t>(item - 1);
  std::size_t last = first;
  while (first > 0 && comma_joined(line, items[first - 1], items[first])) --first;
  while (last + 1 < items.size() && comma_joined(line, items[last], items[last + 1])) ++last;
  if (last != first + 1) return std::nullopt;
  if (!whole_digits(text_of(line, items[first]), true) || !whole_digits(text_of(line, items[last]), false))
    return std::nullopt;
  return ByteSpan{items[first].begin, items[last].end};
}

std::vector<ByteSpan> items_of(std::string_view line) {
  std::vector<ByteSpan> items;
  for (std::size_t pos = 0; pos < line.size();) {
    if (!is_member(line[pos])) {
      ++pos;
      continue;
    }
    const std::size_t begin = pos;
    while (pos < line.size() && is_member(line[pos])) ++pos;
    items.push_back({begin, pos});
  }
  return items;
}

std::optional<NumberAt> number_at(std::string_view line, const std::vector<ByteSpan>& items, std::int64_t item) {
  // Compared before the cast, so 0 or a negative item cannot turn into a huge index.
  if (item < 1 || item > static_cast<std::int64_t>(items.size())) return std::nullopt;
  const auto index = static_cast<std::size_t>(item - 1);
  NumberAt number;
  number.item = items[index];
  number.whole = number.item;
  number.reach.plus = number.item.begin > 0 && line[number.item.begin - 1] == '+';
  if (number.reach.plus) --number.whole.begin;
  number.reach.exponent_gap = exponent_gap(line, items, index);
  if (number.reach.exponent_gap > 0) {
    number.exponent = items[index + 1];
    // For "+1.5E-03" the item is bytes 1 to 4 and the whole 0 to 8, end not included.
    number.whole.end = number.exponent.end;
  }
  return number;
}

bool is_exponent_item(std::string_view line, const std::vector<ByteSpan>& items, std::int64_t item) {
  // Item 1 has no number before it; for the others, item - 2 is the index of that number.
  return item >= 2 && item <= static_cast<std::int64_t>(items.size()) &&
         exponent_gap(line, items, static_cast<std::size_t>(item - 2)) > 0;
}

// A text of another length moves all that follows, so spans taken before no longer fit the result.
std::string replaced(std::string_view line, ByteSpan span, std::string_view text) {
  std::string result(line.substr(0, span.begin));
  result += text;
  result += line.substr(span.end);
  return result;
}

}  // namespace kelvane
