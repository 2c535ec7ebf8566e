// Windows-1252 as a byte <-> UTF-16 table. Every byte value has its own
// character, so decoding and encoding a line gives back the same bytes.
#include "code_page.h"

namespace kelvane {

namespace {

constexpr unsigned char kSubstitute = '?';

// 0x80-0x9F are the only bytes whose character is not the Latin-1 one; the
// five that Windows-1252 leaves unassigned keep their own C1 control, as the
// Windows conversion does, so that no byte is lost.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::array<char16_t, 256> windows_1252_table() {
  std::array<char16_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) table[byte] = static_cast<char16_t>(byte);
  for (int i = 0; i < 32; ++i) table[0x80 + i] = kHighControls[i];
  return table;
}

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

CodePage::CodePage(const std::array<char16_t, 256>& to_unicode) : to_unicode_(to_unicode) {
  for (int byte = 0; byte < 256; ++byte)
    from_unicode_.emplace(to_unicode_[byte], static_cast<unsigned char>(byte));
}

const CodePage& CodePage::windows_1252() {
  static const CodePage page(windows_1252_table());
  return page;
}

unsigned char CodePage::encode(char16_t unit) const {
  const auto found = from_unicode_.find(unit);
  return found == from_unicode_.end() ? kSubstitute : found->second;
}

std::u16string CodePage::decode(std::string_view bytes) const {
  std::u16string text(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    text[i] = decode(static_cast<unsigned char>(bytes[i]));
  return text;
}

std::string CodePage::encode(std::u16string_view text) const {
  bool substituted = false;
  return encode(text, substituted);
}

std::string CodePage::encode(std::u16string_view text, bool& substituted) const {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A surrogate pair is one character the page lacks: one "?", not two.
    if (is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1]))
      ++i;
    const auto found = from_unicode_.find(text[i]);
    if (found == from_unicode_.end()) substituted = true;
    bytes.push_back(static_cast<char>(found == from_unicode_.end() ? kSubstitute : found->second));
  }
  return bytes;
}

}  // namespace kelvane
