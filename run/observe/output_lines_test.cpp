// The walk over an output's lines against a plain split of the same bytes:
// skips that end on either side of a 64-byte step and of the read buffer,
// lines ended by LF, CR LF or CR alone, a last line without its end, and
// skips past the file's end.
#include "output_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_dir.h"

namespace kelvane {
namespace {

// Lines of lengths 0 to 130 in turn, so that line ends fall at every
// offset of a 64-byte step; more than 128 KiB in all, so that lines cross
// the read buffer's edge.
std::vector<std::string> lines_of_every_length(std::size_t count) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) lines.push_back(std::string(i % 131, static_cast<char>('a' + i % 26)));
  return lines;
}

std::string joined(const std::vector<std::string>& lines, const std::string& end, bool last_ended) {
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bytes += lines[i];
    if (i + 1 < lines.size() || last_ended) bytes += end;
  }
  return bytes;
}

struct Case {
  const char* what;
  const char* end;
  bool last_ended;
};

const Case kCases[] = {
    {"LF", "\n", true},
    {"CR LF", "\r\n", true},
    {"CR alone", "\r", true},
    {"LF, the last line without its end", "\n", false},
    {"CR alone, the last line without its end", "\r", false},
};

TEST(OutputLines, SkipsAndLinesAsAPlainSplitHasThem) {
  const testing::ScratchDir dir;
  const std::vector<std::string> lines = lines_of_every_length(3000);
  // Skips of 0, 1, a few and many lines, in a pattern that meets every
  // offset in a buffer over the file.
  const std::vector<std::int64_t> skips{0, 1, 2, 63, 64, 65, 7, 0, 300, 1000, 3};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write("out.txt", joined(lines, c.end, c.last_ended));
    OutputLines in(open_for_reading(system_files(), path, "output file"), path);
    std::size_t at = 0;  // lines read so far
    for (std::size_t step = 0; at < lines.size(); ++step) {
      const std::int64_t wanted = skips[step % skips.size()];
      const auto expected = static_cast<std::int64_t>(std::min<std::size_t>(wanted, lines.size() - at));
      ASSERT_EQ(in.skip(wanted), expected) << "at line " << at;
      at += static_cast<std::size_t>(expected);
      if (at == lines.size()) break;
      const std::optional<std::string> line = in.next_line();
      ASSERT_TRUE(line.has_value()) << "at line " << at;
      ASSERT_EQ(*line, lines[at]) << "line " << at + 1;
      ++at;
    }
    EXPECT_EQ(in.skip(5), 0);
    EXPECT_FALSE(in.next_line().has_value());
  }
}

TEST(OutputLines, ASkipPastTheEndCountsALastLineWithoutItsEnd) {
  const testing::ScratchDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The last line longer than the read buffer: its end, or the file's,
    // lies in a later read.
    const std::vector<std::string> lines{"first", std::string(std::size_t{300} * 1024, 'x')};
    const std::string path = dir.write("out.txt", joined(lines, c.end, c.last_ended));
    OutputLines in(open_for_reading(system_files(), path, "output file"), path);
    EXPECT_EQ(in.skip(10), 2);
    EXPECT_FALSE(in.next_line().has_value());
  }
}

}  // namespace
}  // namespace kelvane
