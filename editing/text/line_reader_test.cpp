// The line reader against a plain model of the text rules, over random texts
// made of the bytes that matter and every buffer size that can split a CR LF,
// with each line's own end kept or every line ended in CR LF.
#include "line_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "file_bytes.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

using testing::memory_folder;
using testing::read_bytes;
using testing::ScratchDir;
using testing::write_bytes;

// The rules read literally, one byte at a time: an LF ends a line, with a CR
// just before it; in a file without LF a CR ends a line; every other byte is
// the line's.
class ModelReader {
 public:
  explicit ModelReader(std::string bytes)
      : bytes_(std::move(bytes)), cr_ends_lines_(bytes_.find('\n') == std::string::npos) {}
  bool at_end() const { return pos_ >= bytes_.size(); }
  LineEnd end() const { return end_; }
  std::string read_line() {
    std::string line;
    end_ = LineEnd::kNone;
    while (!at_end()) {
      const char c = bytes_[pos_++];
      if (c == '\n') {
        end_ = LineEnd::kLf;
        break;
      }
      if (c == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') {
        ++pos_;
        end_ = LineEnd::kCrLf;
        break;
      }
      if (c == '\r' && cr_ends_lines_) {
        end_ = LineEnd::kCr;
        break;
      }
      line += c;
    }
    return line;
  }

 private:
  std::string bytes_;
  bool cr_ends_lines_;
  std::size_t pos_ = 0;
  LineEnd end_ = LineEnd::kNone;
};

std::string model_end(LineEnd end, bool crlf) {
  return std::string(line_end_bytes(crlf ? LineEnd::kCrLf : end));
}

// What a rewrite makes of `text`: `before` lines copied, one line read (and
// marked), then the rest copied.
std::string model_copy(const std::string& text, int before, bool crlf) {
  ModelReader in(text);
  std::string out;
  for (int i = 0; i < before && !in.at_end(); ++i) {
    out += in.read_line();
    out += model_end(in.end(), crlf);
  }
  const std::string line = in.read_line();
  out += "<" + line + ">" + model_end(in.end(), crlf);
  while (!in.at_end()) {
    out += in.read_line();
    out += model_end(in.end(), crlf);
  }
  return out;
}

std::string reader_copy(const ScratchDir& dir, const std::string& text, int before,
                        std::size_t buffer_size, bool crlf) {
  write_bytes(dir / "in", text);
  std::filesystem::remove(dir / "out");
  std::unique_ptr<ReadableFile> input;
  std::unique_ptr<WritableFile> output;
  if (system_files().open_for_reading(dir / "in", input) != 0 ||
      system_files().create_exclusive(dir / "out", 0600, output) != 0) {
    ADD_FAILURE() << "cannot open the test's files";
    return {};
  }
  {
    LineReader in(std::move(input), dir / "in", "input", buffer_size);
    LineWriter out(std::move(output), dir / "out", "output", 3);
    out.set_writes_crlf(crlf);
    in.copy_lines(before, out);
    const std::string line = in.read_line();  // "" where the copy ran out of lines
    out.write_line("<" + line + ">", in.line_end());
    in.copy_rest(out);
    out.commit();
  }
  return read_bytes(dir / "out");
}

std::string random_text(std::mt19937& random) {
  static const std::string kAlphabet = "a1 \r\n\x1A";
  std::string text(random() % 40, ' ');
  for (char& c : text) c = kAlphabet[random() % kAlphabet.size()];
  // A third of the texts without LF, where CRs end lines.
  if (random() % 3 == 0) std::erase(text, '\n');
  return text;
}

TEST(LineReaderTest, CopiesAsTheRulesReadLineByLine) {
  const ScratchDir dir(memory_folder());  // thousands of copies, each flushed
  std::mt19937 random(20240611);
  for (int round = 0; round < 300; ++round) {
    const std::string text = random_text(random);
    const int before = static_cast<int>(random() % 4);
    for (const std::size_t buffer_size : {1u, 2u, 3u, 5u, 11u, 4096u}) {
      for (const bool crlf : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "text " << ::testing::PrintToString(text)
                                          << ", lines before " << before << ", buffer "
                                          << buffer_size << (crlf ? ", CR LF" : ""));
        ASSERT_EQ(reader_copy(dir, text, before, buffer_size, crlf), model_copy(text, before, crlf));
      }
    }
  }
}

// Without --crlf a file comes out as it went in, whatever its line ends.
TEST(LineReaderTest, CopyKeepsEveryByte) {
  const ScratchDir dir(memory_folder());
  const char* const texts[] = {
      "a 1\nb 2\r\nc 3\n",      // mixed line ends stay mixed
      "a 1\rb 2\rc 3\r",        // CR alone ends lines in a file without LF
      "a 1\r2 3\nb",            // a lone CR beside an LF is a byte of its line
      "\032a 1\n\032b\n",        // Ctrl+Z (octal 032) is a byte like any other
      "a 1\r\r\n\r",            // a CR before CR LF, and one at the very end
      "",
  };
  for (const std::string text : texts) {
    for (const std::size_t buffer_size : {1u, 2u, 3u, 4096u}) {
      SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(text) << ", buffer " << buffer_size);
      write_bytes(dir / "in", text);
      std::filesystem::remove(dir / "out");
      std::unique_ptr<ReadableFile> input;
      std::unique_ptr<WritableFile> output;
      ASSERT_EQ(system_files().open_for_reading(dir / "in", input), 0);
      ASSERT_EQ(system_files().create_exclusive(dir / "out", 0600, output), 0);
      LineReader in(std::move(input), dir / "in", "input", buffer_size);
      LineWriter out(std::move(output), dir / "out", "output", 2);
      in.copy_rest(out);
      out.commit();
      EXPECT_EQ(read_bytes(dir / "out"), text);
    }
  }
}

// The first LF decides, wherever it lies: in the buffer, beyond it, or just
// after a buffer that ends in CR. Reading ahead leaves the lines alone.
TEST(LineReaderTest, CrEndsLinesOnlyInAFileWithoutLf) {
  const struct {
    const char* name;
    std::string text;
    bool cr_ends_lines;
  } cases[] = {
      {"LF", "a 1\nb 2\r\n", false},
      {"CR alone", "a 1\rb 2\r", true},
      {"no line end", "a 1", true},
      {"empty file", "", true},
      {"a lone CR before an LF far on", "a\r1" + std::string(40, 'x') + "\n", false},
      {"CR LF split by every buffer", "a\r\nb\rc", false},
  };
  const ScratchDir dir;
  for (const auto& c : cases) {
    write_bytes(dir / "in", c.text);
    for (const std::size_t buffer_size : {1u, 2u, 3u, 7u, 4096u}) {
      for (const bool read_first : {false, true}) {
        SCOPED_TRACE(::testing::Message() << c.name << ", buffer " << buffer_size
                                          << (read_first ? ", after a line" : ""));
        std::unique_ptr<ReadableFile> input;
        ASSERT_EQ(system_files().open_for_reading(dir / "in", input), 0);
        LineReader in(std::move(input), dir / "in", "input", buffer_size);
        ModelReader model(c.text);
        if (read_first) {
          ASSERT_EQ(in.read_line(), model.read_line());
          ASSERT_EQ(in.line_end(), model.end());
        }
        EXPECT_EQ(in.cr_ends_lines(), c.cr_ends_lines);
        while (!model.at_end()) {
          ASSERT_EQ(in.read_line(), model.read_line());
          ASSERT_EQ(in.line_end(), model.end());
        }
        EXPECT_TRUE(in.at_end());
      }
    }
  }
}

// A scan of the whole file, before or after a line is read, hands over
// every byte in order, from what the buffer holds (a CR at its end held
// back) and what lies beyond it, and leaves the lines alone.
TEST(LineReaderTest, ScanHandsOverTheWholeFile) {
  const std::string texts[] = {"", "a\r", "a 1\r\nb 2\r\n", "ab\rcd\ref\r", "x\r\ny\rz" + std::string(50, 'q')};
  const ScratchDir dir;
  for (const std::string& text : texts) {
    write_bytes(dir / "in", text);
    for (const std::size_t buffer_size : {2u, 3u, 4u, 7u, 4096u}) {
      for (const bool read_first : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "\"" << text << "\", buffer " << buffer_size
                                          << (read_first ? ", after a line" : ""));
        std::unique_ptr<ReadableFile> input;
        ASSERT_EQ(system_files().open_for_reading(dir / "in", input), 0);
        LineReader in(std::move(input), dir / "in", "input", buffer_size);
        ModelReader model(text);
        if (read_first) {
          ASSERT_EQ(in.read_line(), model.read_line());
        }
        std::string scanned;
        in.scan_file([&](std::string_view chunk) {
          scanned += chunk;
          return true;
        });
        EXPECT_EQ(scanned, text);
        while (!model.at_end()) ASSERT_EQ(in.read_line(), model.read_line());
        EXPECT_TRUE(in.at_end());
      }
    }
  }
}

// Lines skipped in bulk are the lines the rules read one by one, with the
// last one's line end noted, whatever the buffer splits and however many
// lines share one block of the scan.
TEST(LineReaderTest, SkippedLinesAreTheLinesOfTheRules) {
  const ScratchDir dir;
  std::mt19937 random(20240613);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int part = static_cast<int>(random() % 5); part >= 0; --part) text += random_text(random);
    write_bytes(dir / "in", text);
    for (const std::int64_t count : {0, 1, 2, 7, 1000}) {
      for (const std::size_t buffer_size : {1u, 2u, 5u, 17u, 4096u}) {
        SCOPED_TRACE(::testing::Message() << "text " << ::testing::PrintToString(text) << ", skipping "
                                          << count << ", buffer " << buffer_size);
        ModelReader model(text);
        std::int64_t passed = 0;
        for (; passed < count && !model.at_end(); ++passed) model.read_line();
        std::unique_ptr<ReadableFile> input;
        ASSERT_EQ(system_files().open_for_reading(dir / "in", input), 0);
        LineReader in(std::move(input), dir / "in", "input", buffer_size);
        ASSERT_EQ(in.skip_lines(count), passed);
        if (passed > 0) {
          ASSERT_EQ(in.line_end(), model.end());
        }
        while (!model.at_end()) {
          ASSERT_EQ(in.read_line(), model.read_line());
          ASSERT_EQ(in.line_end(), model.end());
        }
        EXPECT_TRUE(in.at_end());
      }
    }
  }
}

// Lines read in pieces, joined, must be the lines the rules read, with the
// same line ends, whatever the buffer splits.
TEST(LineReaderTest, LinesReadInPiecesAreTheLinesOfTheRules) {
  const ScratchDir dir;
  std::mt19937 random(20240612);
  for (int round = 0; round < 300; ++round) {
    const std::string text = random_text(random);
    write_bytes(dir / "in", text);
    for (const std::size_t buffer_size : {1u, 2u, 3u, 7u, 4096u}) {
      SCOPED_TRACE(::testing::Message() << "text " << ::testing::PrintToString(text)
                                        << ", buffer " << buffer_size);
      ModelReader model(text);
      std::unique_ptr<ReadableFile> input;
      ASSERT_EQ(system_files().open_for_reading(dir / "in", input), 0);
      LineReader in(std::move(input), dir / "in", "input", buffer_size);
      // One read past the end: it gives an empty line, as read_line does.
      for (bool past_end = false; !past_end;) {
        past_end = model.at_end();
        ASSERT_EQ(in.at_end(), model.at_end());
        std::string line;
        std::string_view piece;
        while (in.read_line_piece(piece)) {
          ASSERT_FALSE(piece.empty());
          line += piece;
        }
        ASSERT_EQ(line, model.read_line());
        ASSERT_EQ(in.line_end(), model.end());
      }
    }
  }
}

}  // namespace
}  // namespace kelvane
