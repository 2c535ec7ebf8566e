// Line input that keeps every byte, scanning a buffer for the two bytes that
// can end a line (CR, LF) and passing everything else on in runs.
#include "line_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __x86_64__
#include <immintrin.h>
#endif

namespace kelvane {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Reads outside the buffer go in pieces of this size at most.
constexpr std::size_t kReadAheadChunk = std::size_t{256} << 10;

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Marks (with the high bit) the bytes of `x` that are zero. Bytes above a
// zero byte may be marked wrongly, but the lowest mark is always right, and
// so is the lowest of several such masks put together.
constexpr std::uint64_t zero_bytes(std::uint64_t x) { return (x - kOnes) & ~x & kHighBits; }

// The first CR or LF in [begin, end), or end. Sixteen bytes at a time with
// SSE2 (every x86-64 has it), eight where the byte order allows it: the
// lines that are read rather than passed (see pass_lfs) are looked at here.
const char* first_cr_or_lf(const char* begin, const char* end) {
  const char* p = begin;
#ifdef __SSE2__
  const __m128i cr = _mm_set1_epi8(kCr);
  const __m128i lf = _mm_set1_epi8(kLf);
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto marks = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
    if (marks != 0) return p + std::countr_zero(marks);
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      const std::uint64_t marks = zero_bytes(word ^ (kOnes * kCr)) | zero_bytes(word ^ (kOnes * kLf));
      if (marks != 0) return p + std::countr_zero(marks) / 8;
    }
  }
  for (; p != end; ++p) {
    if (*p == kCr || *p == kLf) return p;
  }
  return end;
}

#ifdef __x86_64__
// The LFs of 32 bytes at a time where the processor has AVX2 (asked once):
// moves `p` past up to `count` LFs of [p, end), counting them off, and
// `past_last` just past the last of them; stops with fewer than 32 bytes left.
__attribute__((target("avx2"))) void pass_lfs_32(const char* begin, std::size_t& p, std::size_t end,
                                                  std::int64_t& count, std::size_t& past_last) {
  const __m256i lf = _mm256_set1_epi8(kLf);
  while (count > 0 && end - p >= 32) {
    auto marks = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(begin + p)), lf)));
    for (; marks != 0 && count > 0; marks &= marks - 1, --count)
      past_last = p + static_cast<std::size_t>(std::countr_zero(marks)) + 1;
    p = count == 0 ? past_last : p + 32;
  }
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

bool LineReader::fill() {
  if (pos_ < end_) return true;
  while (!drained_) {
    buffer_offset_ += end_;
    std::size_t start = 0;
    if (held_cr_) {
      buffer_[0] = kCr;
      start = 1;
      held_cr_ = false;
    }
    std::size_t got = 0;
    if (const int error = file_->read(buffer_.get() + start, capacity_ - start, got)) fail(error, "cannot read");
    pos_ = 0;
    end_ = start + got;
    if (got == 0) {
      drained_ = true;
    } else if (buffer_[end_ - 1] == kCr) {
      // Whether it ends a line shows only with the byte after it: so a CR is
      // never the buffer's last byte but at the end of the file.
      held_cr_ = true;
      --end_;
    }
    if (end_ > 0) return true;
  }
  return false;
}

bool LineReader::cr_ends_lines() {
  if (!cr_ends_lines_) cr_ends_lines_ = !seen_lf_ && !file_has_lf();
  return *cr_ends_lines_;
}

bool LineReader::file_has_lf() {
  bool found = false;
  scan_file([&](std::string_view chunk) {
    found = chunk.find(kLf) != std::string_view::npos;
    return !found;
  });
  return found;
}

void LineReader::scan_file(const std::function<bool(std::string_view)>& take) {
  // The first buffer is read anyway: a scan from the start begins with it,
  // and a small file needs no second read.
  if (end_ == 0 && !drained_ && buffer_offset_ == 0) fill();
  std::uint64_t offset = 0;
  if (buffer_offset_ == 0) {
    if (end_ > 0 && !take(std::string_view(buffer_.get(), end_))) return;
    if (drained_) return;
    offset = end_;
  }
  read_ahead(offset, take);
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

std::size_t LineReader::find_line_end(std::size_t from) {
  const char* begin = buffer_.get();
  for (;;) {
    const std::size_t found = static_cast<std::size_t>(first_cr_or_lf(begin + from, begin + end_) - begin);
    if (found == end_ || begin[found] == kLf) return found;
    // A CR: before an LF it starts a CR LF; alone, it ends a line only in a
    // file without LF, and is a byte of its line in any other.
    if (found + 1 < end_ && begin[found + 1] == kLf) return found;
    if (cr_ends_lines()) return found;
    from = found + 1;
  }
}

LineEnd LineReader::take_line_end() {
  if (buffer_[pos_] == kLf) {
    ++pos_;
    seen_lf_ = true;
    return line_end_ = LineEnd::kLf;
  }
  if (pos_ + 1 < end_ && buffer_[pos_ + 1] == kLf) {
    pos_ += 2;
    seen_lf_ = true;
    return line_end_ = LineEnd::kCrLf;
  }
  ++pos_;
  return line_end_ = LineEnd::kCr;
}

bool LineReader::crlf_changes_line_ends() {
  if (cr_ends_lines()) {  // every CR ends a line, and no file ends in CR LF
    bool cr = false;
    scan_file([&](std::string_view chunk) {
      cr = chunk.find(kCr) != std::string_view::npos;
      return !cr;
    });
    if (cr) return true;
  }
  bool changes = false;
  char last = kLf;  // an empty file has nothing to change
  scan_file([&](std::string_view chunk) {
    for (std::size_t lf = chunk.find(kLf); lf != std::string_view::npos; lf = chunk.find(kLf, lf + 1)) {
      if ((lf == 0 ? last : chunk[lf - 1]) != kCr) {
        changes = true;
        return false;
      }
    }
    last = chunk.back();
    return true;
  });
  return changes || last != kLf;
}

std::string LineReader::read_line() {
  std::string line;
  std::string_view piece;
  while (read_line_piece(piece)) line.append(piece);
  return line;
}

bool LineReader::read_line_piece(std::string_view& piece) {
  if (!fill()) {
    piece = {};
    line_end_ = LineEnd::kNone;
    return false;
  }
  const std::size_t stop = find_line_end(pos_);
  if (stop == pos_) {
    take_line_end();
    return false;
  }
  piece = std::string_view(buffer_.get() + pos_, stop - pos_);
  pos_ = stop;
  return true;
}

bool LineReader::pass_lfs(std::int64_t& count) {
  const char* begin = buffer_.get();
  std::size_t p = pos_;
  std::size_t past_last = pos_;  // just past the last LF passed
#ifdef __SSE2__
  // Sixteen bytes at a time, each LF of them a bit: lines of a few dozen
  // bytes cost no call each. (No popcount: without -mpopcnt it is a call.)
#ifdef __x86_64__
  if (kHasAvx2) pass_lfs_32(begin, p, end_, count, past_last);
#endif
  const __m128i lf = _mm_set1_epi8(kLf);
  while (count > 0 && end_ - p >= 16) {
    auto marks = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + p)), lf)));
    for (; marks != 0 && count > 0; marks &= marks - 1, --count)
      past_last = p + static_cast<std::size_t>(std::countr_zero(marks)) + 1;
    p = count == 0 ? past_last : p + 16;
  }
#endif
  for (; count > 0; --count) {
    const void* at = std::memchr(begin + p, kLf, end_ - p);
    if (!at) {
      p = end_;
      break;
    }
    p = past_last = static_cast<std::size_t>(static_cast<const char*>(at) - begin) + 1;
  }
  if (past_last != pos_)
    line_end_ = past_last >= 2 && begin[past_last - 2] == kCr ? LineEnd::kCrLf : LineEnd::kLf;
  pos_ = p;
  return p != past_last;
}

void LineReader::pass_lines(std::int64_t& count, bool& line_open, bool fast) {
  if (fast && seen_lf_) {
    const std::int64_t before = count;
    const bool begun = pass_lfs(count);
    line_open = (count == before && line_open) || begun;
    return;
  }
  const std::size_t found = find_line_end(pos_);
  line_open = line_open || found != pos_;
  pos_ = found;
  if (pos_ == end_) return;
  take_line_end();
  line_open = false;
  --count;
}

std::int64_t LineReader::skip_lines(std::int64_t count) {
  std::int64_t left = count;
  bool line_open = false;
  while (left > 0 && fill()) pass_lines(left, line_open, true);
  if (line_open) {  // the last line, without a line end in the file
    line_end_ = LineEnd::kNone;
    --left;
  }
  return count - left;
}

// Lines whose line end `out` writes as it stands come out as they are: they
// form a run that is written in one piece. Only a line end that `out` writes
// otherwise (with --crlf, an LF, a CR or none) breaks the run.
std::int64_t LineReader::copy_lines(std::int64_t count, LineWriter& out) {
  std::int64_t copied = 0;
  bool line_open = false;  // a byte of the current line has been consumed
  std::size_t run = pos_;  // the run is the bytes from here to pos_
  const auto write_run = [&](std::size_t to) {
    out.write(std::string_view(buffer_.get() + run, to - run));
    run = to;
  };
  while (copied < count) {
    if (pos_ == end_) {
      write_run(pos_);
      const bool more = fill();
      run = pos_;
      if (!more) break;
    }
    if (!out.writes_crlf()) {
      // Every line end stays as it is: the lines are passed, not looked at.
      std::int64_t left = count - copied;
      pass_lines(left, line_open, true);
      copied = count - left;
      continue;
    }
    const std::size_t found = find_line_end(pos_);
    line_open = line_open || found != pos_;
    pos_ = found;
    if (pos_ == end_) continue;
    const LineEnd end = take_line_end();
    if (end != LineEnd::kCrLf) {
      write_run(found);
      out.end_line(end);
      run = pos_;
    }
    line_open = false;
    ++copied;
  }
  write_run(pos_);
  if (line_open) {  // the last line, without a line end in the file
    line_end_ = LineEnd::kNone;
    out.end_line(LineEnd::kNone);
    ++copied;
  }
  return copied;
}

bool LineReader::copy_bytes_to(std::uint64_t to, LineWriter& out) {
  if (to < offset()) return false;
  const std::uint64_t buffered_end = buffer_offset_ + end_;
  if (to <= buffered_end) {
    const auto size = static_cast<std::size_t>(to - offset());
    out.write(std::string_view(buffer_.get() + pos_, size));
    pos_ += size;
    return true;
  }
  out.write(std::string_view(buffer_.get() + pos_, end_ - pos_));
  // The CR held back has been read from the file but not yet into the buffer.
  if (held_cr_) out.write(std::string_view(&kCr, 1));
  const std::uint64_t read_to = buffered_end + (held_cr_ ? 1 : 0);
  held_cr_ = false;
  pos_ = end_ = 0;
  buffer_offset_ = read_to;
  return copy_through_buffer(to - read_to, out);
}

bool LineReader::copy_through_buffer(std::uint64_t size, LineWriter& out) {
  while (size > 0) {
    std::size_t got = 0;
    const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(size, capacity_));
    if (const int error = file_->read(buffer_.get(), step, got)) fail(error, "cannot read");
    if (got == 0) return false;
    out.write(std::string_view(buffer_.get(), got));
    buffer_offset_ += got;
    size -= got;
  }
  return true;
}

}  // namespace kelvane
