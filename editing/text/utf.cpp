// UTF-8 <-> UTF-16 without the deprecated <codecvt>, replacing what is
// malformed by U+FFFD instead of failing: a bad byte in a database text must
// not stop a run that can still name the file it concerns.
#include "utf.h"

#include <cstdint>
#include <cstring>

namespace kelvane {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void append_utf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out.push_back(static_cast<char16_t>(code));
    return;
  }
  code -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The range the second byte of a sequence must fall in; it is narrower than
// 80-BF after E0, ED, F0 and F4, which rules out overlong forms, surrogates
// and codes above U+10FFFF.
struct SecondByteRange {
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
};

SecondByteRange second_byte_range(unsigned char lead) {
  switch (lead) {
    case 0xE0: return {0xA0, 0xBF};
    case 0xED: return {0x80, 0x9F};
    case 0xF0: return {0x90, 0xBF};
    case 0xF4: return {0x80, 0x8F};
    default: return {};
  }
}

int continuation_count(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

// Decodes the sequence at `pos` and moves past it; a malformed sequence gives
// U+FFFD and is skipped up to the first byte that cannot continue it.
char32_t decode_one(std::string_view utf8, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(utf8[pos++]);
  if (lead < 0x80) return lead;
  const int count = continuation_count(lead);
  if (count < 0) return kReplacement;
  char32_t code = lead & (0x3F >> count);
  const SecondByteRange range = second_byte_range(lead);
  for (int i = 0; i < count; ++i) {
    if (pos >= utf8.size()) return kReplacement;
    const auto next = static_cast<unsigned char>(utf8[pos]);
    const bool fits = i == 0 ? next >= range.low && next <= range.high : (next & 0xC0) == 0x80;
    if (!fits) return kReplacement;
    code = (code << 6) | (next & 0x3F);
    ++pos;
  }
  return code;
}

// The ASCII that `text` starts with, which both forms spell alike: most
// texts of a run are nothing else.
template <typename Char>
std::size_t ascii_prefix(std::basic_string_view<Char> text) {
  std::size_t count = 0;
  while (count < text.size() && static_cast<std::uint32_t>(text[count]) < 0x80) ++count;
  return count;
}

template <typename To, typename From>
To widened_or_narrowed(std::basic_string_view<From> ascii, std::size_t capacity) {
  To out;
  out.reserve(capacity);
  out.resize(ascii.size());
  for (std::size_t i = 0; i < ascii.size(); ++i) out[i] = static_cast<typename To::value_type>(ascii[i]);
  return out;
}

}  // namespace

std::u16string utf8_to_utf16(std::string_view utf8) {
  std::size_t pos = ascii_prefix(utf8);
  std::u16string out = widened_or_narrowed<std::u16string>(utf8.substr(0, pos), utf8.size());
  while (pos < utf8.size()) append_utf16(out, decode_one(utf8, pos));
  return out;
}

namespace {

// UTF-16 to UTF-8 with an unpaired surrogate written as `replacement`.
std::string to_utf8(std::u16string_view utf16, char32_t replacement, bool& replaced) {
  const std::size_t ascii = ascii_prefix(utf16);
  std::string out = widened_or_narrowed<std::string>(utf16.substr(0, ascii), utf16.size());
  for (std::size_t i = ascii; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    char32_t code = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((unit - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      code = replacement;
      replaced = true;
    }
    append_utf8(out, code);
  }
  return out;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The first non-ASCII byte from `from` on, or the end; eight bytes at a time,
// since a file checked for its encoding is mostly ASCII.
std::size_t skip_ascii(std::string_view bytes, std::size_t from) {
  for (; bytes.size() - from >= 8; from += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + from, 8);
    if ((word & kHighBits) != 0) break;
  }
  while (from < bytes.size() && static_cast<unsigned char>(bytes[from]) < 0x80) ++from;
  return from;
}

}  // namespace

std::string utf16_to_utf8(std::u16string_view utf16) {
  bool replaced = false;
  return to_utf8(utf16, kReplacement, replaced);
}

std::string utf16_to_utf8(std::u16string_view utf16, bool& substituted) {
  return to_utf8(utf16, U'?', substituted);
}

void Utf8Check::feed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size() && !malformed_;) {
    if (pending_ == 0) {
      i = skip_ascii(bytes, i);
      if (i == bytes.size()) break;
    }
    const auto byte = static_cast<unsigned char>(bytes[i++]);
    if (pending_ > 0) {
      malformed_ = byte < low_ || byte > high_;
      low_ = 0x80;
      high_ = 0xBF;
      --pending_;
      continue;
    }
    non_ascii_ = true;
    pending_ = continuation_count(byte);
    malformed_ = pending_ < 0;
    const SecondByteRange range = second_byte_range(byte);
    low_ = range.low;
    high_ = range.high;
  }
}

}  // namespace kelvane
