// UTF-8 and UTF-16 conversion: well-formed text round-trips, and malformed
// input becomes one U+FFFD per maximal bad subpart, as Unicode recommends.
#include "utf.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane {
namespace {

TEST(UtfTest, ConvertsAndReplacesWhatIsMalformed) {
  const struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"sub/para.txt", u"sub/para.txt"},
      {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xE2\x82", u"\uFFFD"},                     // cut short: one replacement
      {"\xC0\xAF", u"\uFFFD\uFFFD"},               // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},     // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16);
    if (c.utf16.find(u'\uFFFD') == std::u16string::npos) {
      EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8);
    }
  }
  EXPECT_EQ(utf16_to_utf8(u"a\xDC00"), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kelvane
