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
// For text written into a file: an unpaired surrogate, the one thing UTF-8
// cannot hold, becomes "?" and sets `substituted`.
std::string utf16_to_utf8(std::u16string_view utf16, bool& substituted);

// Checks bytes handed over in pieces: are they well-formed UTF-8, by the
// rules utf8_to_utf16 reads them with, and do they hold a non-ASCII byte?
class Utf8Check {
 public:
  void feed(std::string_view bytes);
  // No malformed sequence so far, and none left open.
  bool valid() const { return !malformed_ && pending_ == 0; }
  // A malformed sequence was seen: no later byte can make the bytes valid.
  bool malformed() const { return malformed_; }
  bool non_ascii() const { return non_ascii_; }

 private:
  int pending_ = 0;  // continuation bytes still to come
  unsigned char low_ = 0x80;   // the range of the next continuation byte
  unsigned char high_ = 0xBF;
  bool malformed_ = false;
  bool non_ascii_ = false;
};

}  // namespace kelvane
