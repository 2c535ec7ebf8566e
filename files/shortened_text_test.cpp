// Long names shortened in the middle, between characters, control bytes
// written out; short names whole.
#include "shortened_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane {
namespace {

// Eighty bytes, twice kShownNameEnds, still show whole. In the case across the cut, byte 40 is the
// second half of a two-byte character, so the start moves back to 39 bytes and the character is
// dropped. Cuts are made before escaping: a start of one newline and 39 letters shows as 41
// characters.
TEST(ShortenedText, LongNamesKeepTheirEndsAndSayTheirLength) {
  const std::string start(kShownNameEnds, 'a');
  const std::string end(kShownNameEnds, 'z');
  const struct {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"short", "crop.par", "crop.par"},
      {"just short enough", start + end, start + end},
      {"long", start + std::string(70000, 'm') + end, start + "...(70080 bytes)..." + end},
      {"a character across the cut", std::string(kShownNameEnds - 1, 'a') + "\xC3\xA9" + std::string(100, 'm'),
       std::string(kShownNameEnds - 1, 'a') + "...(141 bytes)..." + std::string(kShownNameEnds, 'm')},
      {"a line break", "a\nb", "a\\nb"},
      {"line breaks at the ends", "\n" + std::string(200, 'm') + "\n",
       "\\n" + std::string(kShownNameEnds - 1, 'm') + "...(202 bytes)..." + std::string(kShownNameEnds - 1, 'm') + "\\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortened_in_middle(c.text), c.shown) << c.name;
}

}  // namespace
}  // namespace kelvane
