// One change of a parameter file as the rewrite and the plan take it: the
// item of a line and its new text. The run turns each row of its table into
// one; everything below works on these.
#pragma once

#include <cstdint>
#include <string>

#include "number_reach.h"

namespace kelvane {

struct LineChange {
  std::int32_t line = 1;  // 0 and below count as 1
  std::int32_t item = 1;
  std::u16string text;
  // A computed value replaces the whole number at its item (an item as
  // read, which no earlier row replaced): its '+' and exponent too.
  NumberReach reach{};
};

}  // namespace kelvane
