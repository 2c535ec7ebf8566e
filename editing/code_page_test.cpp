// The Windows-1252 page and the UTF-8/UTF-16 conversions.
#include "code_page.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "utf.h"

namespace kelvane {
namespace {

// Checks the Windows-1252 page in both directions and the UTF-8 and UTF-16 conversions. Most tests
// walk a table of cases, and SCOPED_TRACE names the case that failed.
const CodePage& page = CodePage::windows_1252();

// A failed insert means that two bytes decode to one character, which encode could not tell apart.
TEST(CodePageTest, EveryByteHasItsOwnCharacterAndComesBack) {
  std::set<char16_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char16_t unit = page.decode(static_cast<unsigned char>(byte));
    EXPECT_TRUE(seen.insert(unit).second);
    EXPECT_EQ(page.encode(unit), byte);
  }
}

// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D keep their own number as a control character, while 0x80
// becomes the euro sign.
TEST(CodePageTest, MapsTheWindowsCharacters) {
  const struct {
    unsigned char byte;
    char16_t unit;
  } cases[] = {{'A', u'A'},         {0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x8D, u'\u008D'},
               {0x8F, u'\u008F'},   {0x90, u'\u0090'}, {0x9D, u'\u009D'}, {0x9F, u'\u0178'},
               {0x96, u'\u2013'},   {0xA0, u'\u00A0'}, {0xE9, u'\u00E9'}, {0xFF, u'\u00FF'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(page.decode(c.byte), c.unit);
  }
}

// The literal before "1" is split because a hex escape takes in every hex digit that follows it.
TEST(CodePageTest, WritesACharacterThePageLacksAsQuestionMark) {
  const struct {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"\u00E9\u20AC1", "\xE9\x80" "1"},
      {u"\u22125", "?5"},
      {u"\u0080", "?"},            // a C1 control whose byte holds the euro sign
      {u"a\U0001F600b", "a?b"},    // one character, one "?"
      {u"\xD800x", "?x"},          // a lone surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(page.encode(c.text), c.bytes);
  }
}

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
    // Only well-formed cases can come back: the cut short E2 82 becomes U+FFFD, which would be
    // written as EF BF BD.
    if (c.utf16.find(u'\uFFFD') == std::u16string::npos) {
      EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8);
    }
  }
  // The other direction replaces as well: a lone low surrogate becomes U+FFFD.
  EXPECT_EQ(utf16_to_utf8(u"a\xDC00"), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kelvane
