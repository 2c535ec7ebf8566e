// The records of an Excel 97-2003 workbook stream (BIFF8): each record with
// the CONTINUE records that carry on its data, and the reading of numbers
// and Unicode strings across them, every length checked against the bytes
// there are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

namespace biff {
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kRString = 0x00D6;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kFormula = 0x0006;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kBoolErr = 0x0205;
}  // namespace biff

struct BiffRecord {
  std::uint16_t type = 0;
  std::size_t offset = 0;                 // in the stream, for messages
  std::vector<std::string_view> pieces;   // the record's data, then each CONTINUE's
};

// Reads a record's data in order, across its CONTINUE records. Throws
// DatabaseError(`where` + ": " + why) past the end of the data.
class BiffReader {
 public:
  BiffReader(const BiffRecord& record, const std::string& where) : record_(record), where_(where) {}

  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  double f64();
  void skip(std::size_t count);
  // The rest of the first piece, unread.
  std::size_t left_in_piece() const;
  // A string of `count` characters, its option byte first: Latin-1 or
  // UTF-16, with rich-text runs and phonetic data skipped when `extended`
  // (as in the shared strings). Returned as UTF-8.
  std::string text(std::size_t count, bool extended);

 private:
  [[noreturn]] void fail() const;
  void next_piece_if_done();
  std::string_view take(std::size_t count);

  const BiffRecord& record_;
  const std::string& where_;
  std::size_t piece_ = 0;
  std::size_t at_ = 0;
};

// Steps through the records from `offset` of a workbook stream. Throws
// DatabaseError(`where` + ": " + why) for a record that runs past the end.
class BiffStream {
 public:
  BiffStream(std::string_view stream, std::size_t offset, std::string where)
      : stream_(stream), at_(offset), where_(std::move(where)) {}
  // False at the end of the stream.
  bool next(BiffRecord& record);
  const std::string& where() const { return where_; }

 private:
  bool header_at(std::size_t at, std::uint16_t& type, std::uint16_t& size) const;

  std::string_view stream_;
  std::size_t at_;
  std::string where_;
};

// An RK number: a shortened double or a 30-bit integer, maybe times 1/100.
double rk_number(std::uint32_t rk);

}  // namespace kelvane
