// The prefix goes before every line however the text is cut into writes,
// and never after the last line break.
#include "line_prefix.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace kelvane {
namespace {

TEST(LinePrefix, GoesBeforeEveryLineHoweverTheTextIsWritten) {
  const struct {
    const char* name;
    std::vector<std::string> writes;
    const char* written;
  } cases[] = {
      {"one line", {"crop.par: 4 rows applied\n"}, "runs/7: crop.par: 4 rows applied\n"},
      {"lines in one write", {"a\nb\n"}, "runs/7: a\nruns/7: b\n"},
      {"a line in pieces", {"a", "b", "\n", "c\n"}, "runs/7: ab\nruns/7: c\n"},
      {"no prefix after the last break", {"a\n"}, "runs/7: a\n"},
      {"an unfinished line", {"a\nb"}, "runs/7: a\nruns/7: b"},
      {"an empty line", {"\n"}, "runs/7: \n"},
      {"nothing", {}, ""},
  };
  for (const auto& c : cases) {
    std::ostringstream target;
    {
      StreamLinePrefix prefix(target, "runs/7: ");
      for (const std::string& piece : c.writes) {
        // One character at a time goes through overflow(), longer texts
        // through xsputn().
        if (piece.size() == 1) target.put(piece[0]);
        else target << piece;
      }
    }
    EXPECT_EQ(target.str(), c.written) << c.name;
  }
}

TEST(LinePrefix, AnEmptyPrefixLeavesTheStreamAsItWas) {
  std::ostringstream target;
  std::streambuf* before = target.rdbuf();
  {
    StreamLinePrefix prefix(target, "");
    EXPECT_EQ(static_cast<std::ostream&>(target).rdbuf(), before);
    target << "a\n";
  }
  EXPECT_EQ(target.str(), "a\n");
}

}  // namespace
}  // namespace kelvane
