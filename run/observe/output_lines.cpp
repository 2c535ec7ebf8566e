// Walking an output file's lines at the speed of reading it: lines skipped
// are counted 64 bytes at a time, with no call per line, within a buffer
// the size cat reads with; a line handed over is found by memchr.
#include "output_lines.h"

#include <bit>
#include <cstring>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "file_errors.h"
#include "path_text.h"

namespace kelvane {
namespace {

constexpr std::size_t kBufferSize = std::size_t{128} * 1024;

[[noreturn]] void fail_reading(int code, const std::filesystem::path& path) {
  throw FileIoError(code, path,
                    "cannot read output file " + path_text(path) + ": " + std::system_category().message(code));
}

#if defined(__SSE2__)
// Bit i set where p[i] is `byte`, for 64 bytes.
std::uint64_t byte_mask(const char* p, __m128i byte) {
  std::uint64_t mask = 0;
  for (std::ptrdiff_t part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, byte)));
    mask |= std::uint64_t{bits} << (16 * part);
  }
  return mask;
}
#endif

// The `wanted`-th `byte` (counted from 1) in [from, to); nothing where there
// are fewer, with `seen` set to how many there are.
const char* nth_byte(const char* from, const char* to, char byte, std::int64_t wanted, std::int64_t& seen) {
  std::int64_t left = wanted;
  const char* p = from;
#if defined(__SSE2__)
  const __m128i needle = _mm_set1_epi8(byte);
  for (; to - p >= 64; p += 64) {
    // One step per line end, not a popcount: without a CPU-specific build
    // that is a call of its own.
    for (std::uint64_t mask = byte_mask(p, needle); mask != 0; mask &= mask - 1)
      if (--left == 0) return p + std::countr_zero(mask);
  }
#endif
  for (; p < to; ++p)
    if (*p == byte && --left == 0) return p;
  seen = wanted - left;
  return nullptr;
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
    std::int64_t seen = 0;
    const char* found = nth_byte(buffer_.data() + pos_, buffer_.data() + end_, end_byte, count - skipped, seen);
    if (!found) {
      skipped += seen;
      // Bytes after the buffer's last line end begin a line not yet ended.
      in_line_ = buffer_[end_ - 1] != end_byte;
      pos_ = end_;
      continue;
    }
    pos_ = static_cast<std::size_t>(found - buffer_.data()) + 1;
    in_line_ = false;
    skipped = count;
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
