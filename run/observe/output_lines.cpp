// Walking an output file's lines with few calls per line: a line's end is
// found by memchr within a buffer the size cat reads with.
#include "output_lines.h"

#include <cstring>
#include <system_error>

#include "file_errors.h"
#include "path_text.h"

namespace kelvane {
namespace {

constexpr std::size_t kBufferSize = std::size_t{128} * 1024;

[[noreturn]] void fail_reading(int code, const std::filesystem::path& path) {
  throw FileIoError(code, path,
                    "cannot read output file " + path_text(path) + ": " + std::system_category().message(code));
}

}  // namespace

OutputLines::OutputLines(std::unique_ptr<ReadableFile> file, std::filesystem::path path)
    : file_(std::move(file)), path_(std::move(path)), buffer_(kBufferSize) {}

bool OutputLines::fill() {
  if (pos_ < end_) return true;
  std::size_t got = 0;
  if (const int code = file_->read(buffer_.data(), buffer_.size(), got); code != 0) fail_reading(code, path_);
  pos_ = 0;
  end_ = got;
  return got > 0;
}

char OutputLines::line_end_byte() {
  if (end_byte_) return *end_byte_;
  // A file whose lines end by CR alone holds no LF at all: looked for ahead,
  // once, without moving the walk.
  std::vector<char> ahead(kBufferSize);
  for (std::uint64_t offset = 0;;) {
    std::size_t got = 0;
    if (const int code = file_->read_at(ahead.data(), ahead.size(), offset, got); code != 0) fail_reading(code, path_);
    if (got == 0) break;
    if (std::memchr(ahead.data(), '\n', got)) {
      end_byte_ = '\n';
      return '\n';
    }
    offset += got;
  }
  end_byte_ = '\r';
  return '\r';
}

std::int64_t OutputLines::skip(std::int64_t count) {
  const char end_byte = line_end_byte();
  std::int64_t skipped = 0;
  while (skipped < count) {
    if (!fill()) {
      // A last line without a line end is a line all the same.
      if (in_line_) ++skipped;
      in_line_ = false;
      break;
    }
    const char* from = buffer_.data() + pos_;
    const auto* found = static_cast<const char*>(std::memchr(from, end_byte, end_ - pos_));
    if (!found) {
      in_line_ = true;
      pos_ = end_;
      continue;
    }
    pos_ = static_cast<std::size_t>(found - buffer_.data()) + 1;
    in_line_ = false;
    ++skipped;
  }
  return skipped;
}

std::optional<std::string> OutputLines::next_line() {
  const char end_byte = line_end_byte();
  if (!fill()) return std::nullopt;
  std::string line;
  while (fill()) {
    const char* from = buffer_.data() + pos_;
    const auto* found = static_cast<const char*>(std::memchr(from, end_byte, end_ - pos_));
    const char* until = found ? found : buffer_.data() + end_;
    line.append(from, until);
    pos_ = static_cast<std::size_t>(until - buffer_.data()) + (found ? 1 : 0);
    if (found) break;
  }
  // The CR of a CR LF belongs to the line's end.
  if (end_byte == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace kelvane
