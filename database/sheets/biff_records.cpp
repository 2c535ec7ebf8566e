// A string's characters may run on into a CONTINUE record, which then
// begins with the option byte again (its Latin-1 or UTF-16 flag may differ
// from the first part's); other data simply runs on. A lone UTF-16
// surrogate reads as U+FFFD.
#include "biff_records.h"

#include <cstring>

#include "database_errors.h"

namespace kelvane {
namespace {

// Splits a workbook stream into records and decodes the numbers and strings inside them.
// BiffStream::next gathers a record and its CONTINUE records as views into the stream, without
// copying, and BiffReader then walks those pieces with a piece index and an offset. The reader's
// fixed-size reads go through take, which checks the length, and text builds on them. The stream's
// bytes must therefore outlive both the records and their readers.
constexpr std::uint8_t kHighBytes = 0x01;
constexpr std::uint8_t kPhonetic = 0x04;
constexpr std::uint8_t kRichText = 0x08;
constexpr std::size_t kRunBytes = 4;

// For example, 0x20AC falls in the three-byte range and gives E2 82 AC.
void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 code units to UTF-8, pairing surrogates.
void append_utf16(std::string& out, const std::u16string& units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t unit = units[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The increment steps over the
      // second half, so it is not read again as a lone surrogate.
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00u));
    } else {
      append_utf8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
    }
  }
}

}  // namespace

void BiffReader::fail() const {
  throw DatabaseError(where_ + ": the record at byte " + std::to_string(record_.offset) +
                      " of the workbook stream is shorter than what it holds");
}

void BiffReader::next_piece_if_done() {
  // A loop, not a single test, because a CONTINUE record may be empty and several can follow one
  // another.
  while (piece_ < record_.pieces.size() && at_ == record_.pieces[piece_].size()) {
    ++piece_;
    at_ = 0;
  }
}

// The bytes asked for must lie within one piece: with one byte left, a request for two fails even
// if another piece follows. skip is the one that crosses pieces.
std::string_view BiffReader::take(std::size_t count) {
  next_piece_if_done();
  if (piece_ >= record_.pieces.size() || record_.pieces[piece_].size() - at_ < count) fail();
  const std::string_view bytes = record_.pieces[piece_].substr(at_, count);
  at_ += count;
  return bytes;
}

std::uint8_t BiffReader::u8() { return static_cast<std::uint8_t>(take(1)[0]); }

std::uint16_t BiffReader::u16() {
  // The casts keep bytes from 0x80 up from being sign-extended; 34 12 reads as 0x1234.
  const std::string_view b = take(2);
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[0]) | static_cast<unsigned char>(b[1]) << 8);
}

std::uint32_t BiffReader::u32() {
  const std::uint32_t low = u16();
  return low | std::uint32_t{u16()} << 16;
}

double BiffReader::f64() {
  const std::uint64_t bits = u32() | std::uint64_t{u32()} << 32;
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void BiffReader::skip(std::size_t count) {
  while (count > 0) {
    next_piece_if_done();
    if (piece_ >= record_.pieces.size()) fail();
    const std::size_t step = std::min(count, record_.pieces[piece_].size() - at_);
    at_ += step;
    count -= step;
  }
}

// Measures the piece being read, and is 0 both at that piece's end and after the last piece.
std::size_t BiffReader::left_in_piece() const {
  return piece_ < record_.pieces.size() ? record_.pieces[piece_].size() - at_ : 0;
}

std::string BiffReader::text(std::size_t count, bool extended) {
  const std::uint8_t options = u8();
  // The run count and the phonetic size stand before the characters, but the data they describe
  // comes after them, so both are kept until the characters are read.
  const std::size_t runs = extended && (options & kRichText) ? u16() : 0;
  const std::size_t phonetic = extended && (options & kPhonetic) ? u32() : 0;
  bool high = options & kHighBytes;
  std::u16string units;
  // The count comes from the file, so the reservation is capped at 65536 units; a longer string
  // still grows as it is read.
  units.reserve(std::min<std::size_t>(count, 1u << 16));
  while (units.size() < count) {
    if (left_in_piece() == 0) {
      // Characters that run on into a CONTINUE record begin it with their
      // option byte.
      next_piece_if_done();
      if (piece_ >= record_.pieces.size()) fail();
      high = u8() & kHighBytes;
      // Goes back to the test, since the new piece may hold nothing beyond its option byte.
      continue;
    }
    units += high ? static_cast<char16_t>(u16()) : static_cast<char16_t>(u8());
  }
  skip(runs * kRunBytes);
  skip(phonetic);
  std::string out;
  // Converted only when all units are together, so a surrogate pair split between two records is
  // still joined.
  append_utf16(out, units);
  return out;
}

bool BiffStream::header_at(std::size_t at, std::uint16_t& type, std::uint16_t& size) const {
  // The size is tested first because subtracting 4 from a shorter stream would wrap around to a
  // huge number.
  if (stream_.size() < 4 || at > stream_.size() - 4) return false;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(stream_[at + i]); };
  type = static_cast<std::uint16_t>(byte(0) | byte(1) << 8);
  size = static_cast<std::uint16_t>(byte(2) | byte(3) << 8);
  return true;
}

bool BiffStream::next(BiffRecord& record) {
  std::uint16_t type = 0, size = 0;
  // A stream padded to its sector's end holds zeros after the last record.
  if (!header_at(at_, type, size) || (type == 0 && size == 0)) return false;
  record.type = type;
  record.offset = at_;
  record.pieces.clear();
  for (;;) {
    // header_at has found four bytes at this position, so the subtraction cannot wrap.
    if (size > stream_.size() - at_ - 4) {
      throw DatabaseError(where_ + ": the record at byte " + std::to_string(at_) + " of the workbook stream runs past its end");
    }
    record.pieces.push_back(stream_.substr(at_ + 4, size));
    at_ += 4 + std::size_t{size};
    // Leaves the position on the next record's header, ready for the next call. Data of 10 bytes
    // in a record at 0 puts it at 14.
    if (!header_at(at_, type, size) || type != biff::kContinue) return true;
  }
}

double rk_number(std::uint32_t rk) {
  double value = 0;
  if (rk & 0x02) {
    // 0x134B has both low bits set: the shift gives 1234 and the division below makes it 12.34.
    // The shift is done on a signed value so that negative numbers stay negative.
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    // The upper 30 bits become the top of a double and the rest are zero, so 0x3FF00000 reads as
    // 1.0.
    const std::uint64_t bits = std::uint64_t{rk & 0xFFFFFFFCu} << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return rk & 0x01 ? value / 100 : value;
}

}  // namespace kelvane
