// Conversion between UTF-8 (paths, database text) and UTF-16 (the text the
// editing works on).
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// Malformed UTF-8 bytes become U+FFFD.
std::u16string utf8_to_utf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view utf16);

}  // namespace kelvane
