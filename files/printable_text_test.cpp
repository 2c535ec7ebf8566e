// Control characters in names are written out, so a message stays one line.
#include "printable_text.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(EscapeControlBytes, WritesOutEveryControlAndNothingElse) {
  // The texts are std::string because one holds a zero byte, which would end a C string; its
  // length of 10 is therefore given. Some literals are split, as in "\xC2\x9B" "31m", because a
  // hex escape takes in every hex digit that follows. The ellipsis \xE2\x80\xA6 shares two bytes
  // with the line separators and must still stay.
  const struct {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain", "sub/para 1.txt", "sub/para 1.txt"},
      {"backslash stays (a folder separator)", "sub\\para.txt", "sub\\para.txt"},
      {"line ends", "a\nkelvane: forged\r\n", "a\\nkelvane: forged\\r\\n"},
      {"tab", "a\tb", "a\\tb"},
      {"other C0, DEL", std::string("a\0b\x1b[31mc\x7f", 10), "a\\x00b\\x1B[31mc\\x7F"},
      {"C1 control in UTF-8", "a\xC2\x9B" "31m", "a\\xC2\\x9B31m"},
      {"next line U+0085", "a\xC2\x85" "b", "a\\xC2\\x85b"},
      {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\\u2028b\\u2029"},
      {"letters beyond ASCII stay", "Pflanzen_\xC3\xA4\xC3\xB6\xE2\x80\xA6.txt", "Pflanzen_\xC3\xA4\xC3\xB6\xE2\x80\xA6.txt"},
      {"Windows-1252 bytes stay", "caf\xE9\xA0.txt", "caf\xE9\xA0.txt"},
      {"cut sequences at the end stay", "a\xC2", "a\xC2"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escape_control_bytes(c.text), c.shown);
  }
}

// A value in a message, as the capture's and the duplicate rows' warnings
// name it: a line end in it must not start a line of the message.
TEST(Quoted, PutsTheTextInQuotesWithItsControlsWrittenOut) {
  EXPECT_EQ(quoted("7.5"), "\"7.5\"");
  EXPECT_EQ(quoted("a\nkelvane: forged\r"), "\"a\\nkelvane: forged\\r\"");
  EXPECT_EQ(quoted(""), "\"\"");
}

}  // namespace
}  // namespace kelvane
