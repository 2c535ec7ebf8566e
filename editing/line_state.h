// A line as the plan follows the rows over it: the items as read that rows
// have replaced, with their new texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "charset.h"

namespace kelvane {

struct Replacement {
  std::u16string text;
  std::int64_t items = 0;  // the items of `text`
};

// A line's replaced items, by their number as read.
using LineState = std::map<std::int64_t, Replacement>;

std::int64_t count_items(std::u16string_view text, const charset& set);

// Where item `number` of `text`, which has it, begins and ends.
std::pair<std::size_t, std::size_t> item_bounds(std::u16string_view text, std::int64_t number,
                                                const charset& set);

}  // namespace kelvane
