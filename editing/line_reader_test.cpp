// The line reader's copying against a plain model of the text rules, over
// random texts made of the bytes that matter and every buffer size that can
// split a CR LF or a Ctrl+Z from what follows it.
#include "line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "file_bytes.h"
#include "scratch_dir.h"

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
  {
    LineReader in(UniqueFd(::open((dir / "in").c_str(), O_RDONLY)), dir / "in", "input",
                  buffer_size);
    LineWriter out(UniqueFd(::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)),
                   dir / "out", "output", 3);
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

}  // namespace
}  // namespace kelvane
