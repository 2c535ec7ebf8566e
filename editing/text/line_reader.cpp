// Line input by the parameter-file text rules, scanning a buffer for the
// three bytes that matter (CR, LF, Ctrl+Z) and passing everything else on in
// runs.
#include "line_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kelvane {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1A';

// Reads outside the buffer go in pieces of this size at most.
constexpr std::size_t kReadAheadChunk = std::size_t{256} << 10;

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Marks (with the high bit) the bytes of `x` that are zero. Bytes above a
// zero byte may be marked wrongly, but the lowest mark is always right, and
// so is the lowest of several such masks put together.
constexpr std::uint64_t zero_bytes(std::uint64_t x) { return (x - kOnes) & ~x & kHighBits; }

bool is_line_byte(char c) { return c == kCr || c == kLf || c == kCtrlZ; }

// The first CR, LF or Ctrl+Z in [begin, end), or end. Eight bytes at a time
// where the byte order allows it: this is the one step that looks at every
// byte of the file.
const char* first_line_byte(const char* begin, const char* end) {
  const char* p = begin;
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      const std::uint64_t marks = zero_bytes(word ^ (kOnes * kCr)) |
                                  zero_bytes(word ^ (kOnes * kLf)) |
                                  zero_bytes(word ^ (kOnes * kCtrlZ));
      if (marks != 0) return p + std::countr_zero(marks) / 8;
    }
  }
  for (; p != end; ++p) {
    if (is_line_byte(*p)) return p;
  }
  return end;
}

}  // namespace

bool LineReader::fill() {
  if (pos_ < end_) return true;
  if (drained_) return false;
  std::size_t got = 0;
  if (const int error = file_->read(buffer_.get(), capacity_, got)) fail(error, "cannot read");
  if (got == 0) {
    drained_ = true;
    return false;
  }
  buffer_offset_ += end_;
  pos_ = 0;
  end_ = got;
  return true;
}

LineEnd LineReader::first_line_break() {
  if (!first_line_break_) first_line_break_ = find_first_line_break();
  return *first_line_break_;
}

LineEnd LineReader::find_first_line_break() {
  LineEnd found = LineEnd::kLf;
  char before = '\0';  // the byte before the chunk in hand
  const auto look = [&](std::string_view chunk) {
    const std::size_t lf = chunk.find(kLf);
    if (lf == std::string_view::npos) {
      if (!chunk.empty()) before = chunk.back();
      return true;
    }
    found = (lf > 0 ? chunk[lf - 1] : before) == kCr ? LineEnd::kCrLf : LineEnd::kLf;
    return false;
  };
  // The first buffer is read anyway, and mostly holds the first line break.
  if (end_ == 0 && !drained_) fill();
  std::uint64_t offset = 0;
  if (buffer_offset_ == 0 && end_ > 0) {
    if (!look(std::string_view(buffer_.get(), end_))) return found;
    if (drained_) return found;
    offset = end_;
  }
  read_ahead(offset, look);
  return found;
}

void LineReader::read_ahead(std::uint64_t offset,
                            const std::function<bool(std::string_view)>& take) {
  const std::size_t size = std::min(capacity_, kReadAheadChunk);
  const std::unique_ptr<char[]> chunk(new char[size]);
  for (;;) {
    std::size_t got = 0;
    if (const int error = file_->read_at(chunk.get(), size, offset, got)) fail(error, "cannot read");
    if (got == 0 || !take(std::string_view(chunk.get(), got))) return;
    offset += got;
  }
}

bool LineReader::eof() { return !fill() || buffer_[pos_] == kCtrlZ; }

std::string LineReader::read_line() {
  std::string line;
  while (fill()) {
    const std::size_t stop = find_line_byte(pos_);
    line.append(buffer_.get() + pos_, stop - pos_);
    pos_ = stop;
    if (pos_ == end_) continue;
    if (buffer_[pos_++] != kCr) break;  // the LF or Ctrl+Z that ends the line
  }
  return line;
}

bool LineReader::read_line_piece(std::string_view& piece) {
  while (fill()) {
    const std::size_t stop = find_line_byte(pos_);
    if (stop != pos_) {
      piece = std::string_view(buffer_.get() + pos_, stop - pos_);
      pos_ = stop;
      return true;
    }
    if (buffer_[pos_++] != kCr) return false;  // the LF or Ctrl+Z that ends the line
  }
  piece = {};
  return false;
}

std::int64_t LineReader::copy_lines(std::int64_t count, LineWriter& out) {
  return copy(count, false, out);
}

void LineReader::copy_rest(LineWriter& out) { copy(INT64_MAX, true, out); }

// Lines that end as `out` ends lines and hold no other CR and no Ctrl+Z
// come out as they are: they form a run that is written in one piece. Only
// what differs breaks the run: a lone CR is dropped, and an LF that ends a
// line the other way, or a Ctrl+Z, becomes `out`'s line end. Writing CR LF, a
// CR just before an LF stays in the run; writing LF, every CR is dropped and
// the LF after it starts the next run.
std::int64_t LineReader::copy(std::int64_t limit, bool stop_at_ctrl_z, LineWriter& out) {
  const bool crlf = out.line_end() == LineEnd::kCrLf;
  std::int64_t copied = 0;
  bool line_open = false;  // a byte of the current line has been consumed
  std::size_t run = pos_;  // the run is the bytes from here to pos_
  const auto write_run = [&] {
    out.write(std::string_view(buffer_.get() + run, pos_ - run));
    run = pos_;
  };
  while (copied < limit) {
    if (pos_ == end_) {
      write_run();
      if (!fill()) break;
      run = pos_;
    }
    if (!line_open && stop_at_ctrl_z && buffer_[pos_] == kCtrlZ) break;
    const std::size_t found = find_line_byte(pos_);
    line_open = line_open || found != pos_;
    pos_ = found;
    if (pos_ == end_) continue;
    if (crlf && buffer_[pos_] == kCr && pos_ + 1 < end_ && buffer_[pos_ + 1] == kLf) {
      pos_ += 2;
    } else if (!crlf && buffer_[pos_] == kLf) {
      pos_ += 1;
    } else {
      write_run();
      const char ender = buffer_[pos_++];
      run = pos_;
      line_open = ender == kCr;  // a lone CR is dropped and the line goes on
      if (line_open) continue;
      out.end_line();
    }
    line_open = false;
    ++copied;
  }
  if (line_open) {  // the last line, without a line break in the file
    write_run();
    out.end_line();
    ++copied;
  }
  write_run();
  return copied;
}

std::size_t LineReader::find_line_byte(std::size_t from) const {
  const char* begin = buffer_.get();
  return static_cast<std::size_t>(first_line_byte(begin + from, begin + end_) - begin);
}

}  // namespace kelvane
