// Character sets over the codes 0-255, and the set of characters that make up
// a number in a parameter file.
#pragma once

#include <bitset>
#include <string_view>

namespace kelvane {

// One member flag per character code 0-255. A code above 255 is never a member.
using charset = std::bitset<256>;

charset make_charset(std::string_view members);

// True when the UTF-16 code unit belongs to the set.
inline bool is_member(const charset& set, char16_t unit) {
  return unit <= 255 && set.test(unit);
}

// "-", "." and the digits: what a numeric item in a parameter file is made of.
inline const charset num_chars = make_charset("-.0123456789");

}  // namespace kelvane
