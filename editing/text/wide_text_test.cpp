// UTF-16 and UTF-32 told from their first bytes, with or without a
// byte-order mark, and refused by the plan and the rewrite alike; files of
// single bytes and UTF-8 pass, a stray NUL included.
#include "wide_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "file_plan.h"
#include "file_rewrite.h"
#include "rewrite_waits.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

using testing::read_bytes;
using testing::ScratchDir;
using testing::write_bytes;

// `text` (ASCII) as UTF-16 or UTF-32 of either byte order.
std::string widened(std::string_view text, std::size_t width, bool big_endian) {
  std::string bytes;
  for (const char c : text) {
    std::string unit(width, '\0');
    unit[big_endian ? width - 1 : 0] = c;
    bytes += unit;
  }
  return bytes;
}

TEST(WideText, ToldByItsMarkOrItsNulBytes) {
  const std::string text = "TBASE 8.0\r\nRUE 1.25\r\n";
  const struct {
    const char* name;
    std::string bytes;
    std::optional<std::string> wide;  // nothing: single bytes
    bool mark;
  } cases[] = {
      {"UTF-16LE with its mark (PowerShell's >)", "\xFF\xFE" + widened(text, 2, false), "UTF-16LE", true},
      {"UTF-16BE with its mark", "\xFE\xFF" + widened(text, 2, true), "UTF-16BE", true},
      {"UTF-32LE with its mark", std::string("\xFF\xFE\0\0", 4) + widened(text, 4, false), "UTF-32LE", true},
      {"UTF-32BE with its mark", std::string("\0\0\xFE\xFF", 4) + widened(text, 4, true), "UTF-32BE", true},
      {"UTF-16LE without a mark", widened(text, 2, false), "UTF-16LE", false},
      {"UTF-16BE without a mark", widened(text, 2, true), "UTF-16BE", false},
      {"UTF-32LE without a mark", widened(text, 4, false), "UTF-32LE", false},
      {"UTF-32BE without a mark", widened(text, 4, true), "UTF-32BE", false},
      {"ASCII", text, std::nullopt, false},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + text, std::nullopt, false},
      {"a stray NUL in a line", std::string("a 1\r\nb\0 2\r\n", 11) + text, std::nullopt, false},
      {"Windows-1252 bytes", "T \xFE\xFF 1\n", std::nullopt, false},
      {"empty", "", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = wide_text_of(c.bytes);
    ASSERT_EQ(found.has_value(), c.wide.has_value());
    if (!found) continue;
    EXPECT_EQ(found->name, *c.wide);
    EXPECT_EQ(found->byte_order_mark, c.mark);
  }
}

// Refused by the plan before anything is written and by the rewrite itself,
// naming the encoding and the conversion; the file is left as it was.
TEST(WideText, RefusedByThePlanAndTheRewriteNamingTheConversion) {
  const ScratchDir dir;
  const std::string before = "\xFF\xFE" + widened("a 1\r\n", 2, false);
  write_bytes(dir / "p.par", before);
  const std::vector<LineChange> rows{{1, 1, u"9"}};
  try {
    plan_file(system_files(), (dir / "p.par").string(), rows, num_chars);
    ADD_FAILURE() << "planned";
  } catch (const WideTextError& error) {
    EXPECT_EQ(error.problem(), "is UTF-16LE text (it begins with a byte-order mark), which is edited as single "
                               "bytes only: convert it to UTF-8 first, e.g. iconv -f UTF-16LE -t UTF-8 \"" +
                                   (dir / "p.par").string() + "\" > \"" + (dir / "p.par").string() +
                                   ".utf8\", and put that in its place");
  }
  SleepWaits no_pause{std::chrono::milliseconds(0)};
  EXPECT_THROW(file_update(system_files(), (dir / "p.par").string(), 1, 1, u"9", num_chars, no_pause), WideTextError);
  EXPECT_EQ(read_bytes(dir / "p.par"), before);
}

}  // namespace
}  // namespace kelvane
