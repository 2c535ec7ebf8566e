// Decoding and encoding in a file's code page or in UTF-8.
#include "text_encoding.h"

#include <algorithm>

#include "utf.h"

namespace kelvane {

std::u16string TextEncoding::decode(std::string_view bytes) const {
  return is_utf8() ? utf8_to_utf16(bytes) : page_->decode(bytes);
}

std::string TextEncoding::encode(std::u16string_view text, bool& substituted) const {
  return is_utf8() ? utf16_to_utf8(text, substituted) : page_->encode(text, substituted);
}

bool holds_non_ascii(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t unit) { return unit > 0x7F; });
}

}  // namespace kelvane
