// The item replacement, one table of lines in and lines out.
#include "line_update.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "utf.h"

namespace kelvane {
namespace {

struct Case {
  std::u16string s;
  std::int32_t subnum;
  std::u16string subcnt;
  std::optional<std::u16string> expected;  // nothing: the line has no such item
  charset set = num_chars;
};

TEST(LineUpdateTest, ReplacesTheItemOrReportsItMissing) {
  const Case cases[] = {
      {u"a 1.5 b -2 c", 2, u"7", u"a 1.5 b 7 c"},
      {u"12 ab", 1, u"x", u"x ab"},
      {u"x=10;y=20", 2, u"25", u"x=10;y=25"},
      {u"3.14", 1, u"2.71", u"2.71"},
      {u"pt1 = 3.14", 1, u"2", u"pt2 = 3.14"},
      {u"pt1 = 3.14", 2, u"2.5", u"pt1 = 2.5"},
      {u"1e-5", 2, u"-6", u"1e-6"},
      {u"+5", 1, u"-3", u"+-3"},
      {u"d 99-12-31 t", 1, u"0", u"d 0 t"},
      {u"a 12 b", 1, u"", u"a  b"},
      {u"1\t2,3;4", 4, u"x", u"1\t2,3;x"},
      {u"-- . 1.2.3", 2, u"0", u"-- 0 1.2.3"},
      // Codes above 255 never join an item, even one whose low byte is a digit
      // (U+0131) or that looks like a minus sign (U+2212).
      {u"\u22125", 1, u"7", u"\u22127"},
      {u"x\u01315", 1, u"9", u"x\u01319"},
      // The new text goes in as it is, even when it is not one item.
      {u"1 2", 1, u"3 4", u"3 4 2"},
      {u"abc 12 de", 2, u"X", u"abc 12 X", make_charset("abcde")},
      {u"", 1, u"9", std::nullopt},
      {u"no digits here", 1, u"9", std::nullopt},
      {u"1 2", 3, u"9", std::nullopt},
      {u"1 2", 0, u"9", std::nullopt},
      {u"1 2", -1, u"9", std::nullopt},
      {u"1 2", INT32_MIN, u"9", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16_to_utf8(c.s) + " / item " + std::to_string(c.subnum));
    EXPECT_EQ(line_update(c.s, c.subnum, c.subcnt, c.set), c.expected);
  }
}

TEST(LineUpdateTest, NumCharsHoldsTheTwelveCharactersOfANumber) {
  EXPECT_EQ(num_chars, make_charset("-.0123456789"));
  EXPECT_EQ(num_chars.count(), 12u);
  EXPECT_FALSE(is_member(num_chars, u'+'));
  EXPECT_FALSE(is_member(num_chars, u'e'));
  EXPECT_FALSE(is_member(num_chars, static_cast<char16_t>(0x100 + '5')));
}

}  // namespace
}  // namespace kelvane
