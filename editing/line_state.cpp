// Counting and finding the items of a new text.
#include "line_state.h"

namespace kelvane {

namespace {

bool starts_item(std::u16string_view text, std::size_t i, const charset& set) {
  // An item starts at a member with no member before it; testing `i == 0` first keeps `text[i -
  // 1]` inside the text.
  return is_member(set, text[i]) && (i == 0 || !is_member(set, text[i - 1]));
}

}  // namespace

std::int64_t count_items(std::u16string_view text, const charset& set) {
  std::int64_t items = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (starts_item(text, i, set)) ++items;
  return items;
}

std::pair<std::size_t, std::size_t> item_bounds(std::u16string_view text, std::int64_t number,
                                                const charset& set) {
  std::size_t begin = 0;
  // No end test here: `number` must lie between 1 and what `count_items` gives for the same text
  // and set.
  for (std::int64_t seen = 0;; ++begin)
    if (starts_item(text, begin, set) && ++seen == number) break;
  std::size_t end = begin;
  while (end < text.size() && is_member(set, text[end])) ++end;
  // `end` is one past the item: item 2 of "x=10;y=20" gives {7, 9}.
  return {begin, end};
}

}  // namespace kelvane
