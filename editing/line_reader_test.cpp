// The line reader's copying against a plain model of the text rules, over
// random texts made of the bytes that matter and every buffer size that can
// split a CR LF or a Ctrl+Z from what follows it.
#include "line_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "test_scratch_dir.h"

namespace kelvane {
namespace {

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
std::string model_copy(const std::string& text, int before) {
  ModelReader in(text);
  std::string out;
  for (int i = 0; i < before && !in.at_end(); ++i) out += in.read_line() + "\r\n";
  out += "<" + in.read_line() + ">\r\n";
  while (!in.eof()) out += in.read_line() + "\r\n";
  return out;
}

std::string reader_copy(const ScratchDir& dir, const std::string& text, int before,
                        std::size_t buffer_size) {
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
    std::string line;
    if (in.copy_lines(before, out) == before) line = in.read_line();
    out.write_line("<" + line + ">");
    in.copy_rest(out);
    out.commit();
  }
  return read_bytes(dir / "out");
}

TEST(LineReaderTest, CopiesAsTheRulesReadLineByLine) {
  const ScratchDir dir;
  std::mt19937 random(20240611);
  const std::string alphabet = "a1 \r\n\x1A";
  for (int round = 0; round < 300; ++round) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    const int before = static_cast<int>(random() % 4);
    for (const std::size_t buffer_size : {1u, 2u, 3u, 5u, 11u, 4096u}) {
      SCOPED_TRACE(::testing::Message() << "text " << ::testing::PrintToString(text)
                                        << ", lines before " << before << ", buffer "
                                        << buffer_size);
      ASSERT_EQ(reader_copy(dir, text, before, buffer_size), model_copy(text, before));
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
