// The line reader's copying against a plain model of the text rules, over
// random texts made of the bytes that matter and every buffer size that can
// split a CR LF or a Ctrl+Z from what follows it, with either line end.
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

// The rules read literally, one byte at a time.
class ModelReader {
 public:
  explicit ModelReader(std::string bytes) : bytes_(std::move(bytes)) {}
  bool at_end() const { return pos_ >= bytes_.size(); }
  bool eof() const { return at_end() || bytes_[pos_] == '\x1A'; }
  std::string read_line() {
    std::string line;
    while (!at_end()) {
      const char c = bytes_[pos_++];
      if (c == '\n' || c == '\x1A') break;
      if (c != '\r') line += c;
    }
    return line;
  }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

// What a rewrite makes of `text`: `before` lines copied, one line read (and
// marked), then lines copied while the end-of-file test is false.
std::string model_copy(const std::string& text, int before, const std::string& end) {
  ModelReader in(text);
  std::string out;
  for (int i = 0; i < before && !in.at_end(); ++i) out += in.read_line() + end;
  out += "<" + in.read_line() + ">" + end;
  while (!in.eof()) out += in.read_line() + end;
  return out;
}

std::string reader_copy(const ScratchDir& dir, const std::string& text, int before,
                        std::size_t buffer_size, LineEnd end) {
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
    out.set_line_end(end);
    std::string line;
    if (in.copy_lines(before, out) == before) line = in.read_line();
    out.write_line("<" + line + ">");
    in.copy_rest(out);
    out.commit();
  }
  return read_bytes(dir / "out");
}

TEST(LineReaderTest, CopiesAsTheRulesReadLineByLine) {
  const ScratchDir dir(memory_folder());  // thousands of copies, each flushed
  std::mt19937 random(20240611);
  const std::string alphabet = "a1 \r\n\x1A";
  for (int round = 0; round < 300; ++round) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    const int before = static_cast<int>(random() % 4);
    for (const std::size_t buffer_size : {1u, 2u, 3u, 5u, 11u, 4096u}) {
      for (const LineEnd end : {LineEnd::kCrLf, LineEnd::kLf}) {
        const std::string end_bytes(line_end_bytes(end));
        SCOPED_TRACE(::testing::Message() << "text " << ::testing::PrintToString(text)
                                          << ", lines before " << before << ", buffer "
                                          << buffer_size << ", line end "
                                          << ::testing::PrintToString(end_bytes));
        ASSERT_EQ(reader_copy(dir, text, before, buffer_size, end),
                  model_copy(text, before, end_bytes));
      }
    }
  }
}

// The first LF decides, wherever it lies: in the buffer, beyond it, or
// just after a buffer that ends in CR. Reading ahead leaves the lines alone.
TEST(LineReaderTest, FirstLineBreakIsFoundWithoutMovingTheReader) {
  const struct {
    const char* name;
    std::string text;
    LineEnd end;
  } cases[] = {
      {"LF", "a 1\nb 2\r\n", LineEnd::kLf},
      {"CR LF", "a 1\r\nb 2\n", LineEnd::kCrLf},
      {"no line break", "a 1", LineEnd::kLf},
      {"empty file", "", LineEnd::kLf},
      {"a lone CR is no line break", "a\r1\nb\r\n", LineEnd::kLf},
      {"a CR before CR LF", "a\r\r\nb\n", LineEnd::kCrLf},
      {"a Ctrl+Z is no line break", "a\x1A" "b\r\nc\n", LineEnd::kCrLf},
      {"a long first line", std::string(40, 'x') + "\r\n1\n", LineEnd::kCrLf},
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
        }
        EXPECT_EQ(in.first_line_break(), c.end);
        while (!model.at_end()) ASSERT_EQ(in.read_line(), model.read_line());
        EXPECT_TRUE(in.at_end());
      }
    }
  }
}

// Lines read in pieces, joined, must be the lines the rules read, with the
// same end-of-file test between them, whatever the buffer splits.
TEST(LineReaderTest, LinesReadInPiecesAreTheLinesOfTheRules) {
  const ScratchDir dir;
  std::mt19937 random(20240612);
  const std::string alphabet = "a1 \r\n\x1A";
  for (int round = 0; round < 300; ++round) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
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
        ASSERT_EQ(in.eof(), model.eof());
        std::string line;
        std::string_view piece;
        while (in.read_line_piece(piece)) {
          ASSERT_FALSE(piece.empty());
          line += piece;
        }
        ASSERT_EQ(line, model.read_line());
      }
    }
  }
}

}  // namespace
}  // namespace kelvane
