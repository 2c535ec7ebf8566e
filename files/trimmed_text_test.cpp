// The blanks a trim takes away, and what it keeps.
#include "trimmed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane {
namespace {

// Runs a table of texts through trimmed() and compares each result with the text expected, naming
// the row that fails.
TEST(Trimmed, TakesTheBlanksAtBothEndsAndKeepsEverythingElse) {
  const struct {
    const char* name;
    // A std::string can be given its length, so the NUL row keeps its three bytes; read as a C
    // string, it would end before the first.
    std::string text;
    std::string kept;
  } cases[] = {
      {"nothing to trim", "1.5", "1.5"},
      {"spaces and tabs", " \t 1.5\t ", "1.5"},
      {"a line end of a cell or a CRLF line", "fname\r\n", "fname"},
      {"a lone CR", "7\r", "7"},
      {"vertical tab and form feed", "\v\f7\f", "7"},
      {"blanks inside stay", " a\tb c ", "a\tb c"},
      {"only blanks", " \t\r\n", ""},
      {"empty", "", ""},
      {"a no-break space is no blank", "\xC2\xA0" "7", "\xC2\xA0" "7"},
      {"nor is a NUL byte", std::string("\0 7", 3), std::string("\0 7", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(trimmed(c.text), c.kept) << c.name;
}

}  // namespace
}  // namespace kelvane
