// A single-byte code page in which every byte value maps to one UTF-16 code
// unit and back, so unchanged text round-trips byte for byte.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kelvane {

class CodePage {
 public:
  // Windows-1252; the five bytes it leaves unassigned map to the C1 control
  // of the same value.
  static const CodePage& windows_1252();

  char16_t decode(unsigned char byte) const { return to_unicode_[byte]; }
  // A character the page lacks becomes "?".
  unsigned char encode(char16_t unit) const;

  std::u16string decode(std::string_view bytes) const;
  std::string encode(std::u16string_view text) const;
  // The same, setting `substituted` when a character became "?".
  std::string encode(std::u16string_view text, bool& substituted) const;

 private:
  explicit CodePage(const std::array<char16_t, 256>& to_unicode);

  std::array<char16_t, 256> to_unicode_;
  std::unordered_map<char16_t, unsigned char> from_unicode_;
};

}  // namespace kelvane
