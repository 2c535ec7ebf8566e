// The Windows-1252 page: every byte round-trips, the Windows-only characters
// sit where Windows puts them, and what the page lacks is written as "?".
#include "code_page.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kelvane {
namespace {

const CodePage& page = CodePage::windows_1252();

TEST(CodePageTest, EveryByteHasItsOwnCharacterAndComesBack) {
  std::set<char16_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char16_t unit = page.decode(static_cast<unsigned char>(byte));
    EXPECT_TRUE(seen.insert(unit).second);
    EXPECT_EQ(page.encode(unit), byte);
  }
}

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

}  // namespace
}  // namespace kelvane
