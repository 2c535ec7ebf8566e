// Excel 97-2003 workbooks built record by record for the tests and the
// fuzz bench: the BIFF8 workbook stream of a few sheets, with shared
// strings, cell formats and formulas with their stored results, wrapped in
// a compound file (in its mini stream when small, as writers put it).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvane::testing {

inline std::string le16(std::uint32_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)}; }
inline std::string le32(std::uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }
inline std::string le64(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return le32(static_cast<std::uint32_t>(bits)) + le32(static_cast<std::uint32_t>(bits >> 32));
}

inline std::string biff_record(std::uint16_t type, const std::string& data) { return le16(type) + le16(static_cast<std::uint32_t>(data.size())) + data; }

// A string of Latin-1 characters as BIFF8 stores it, its length in `width`
// bytes (1 or 2) first.
inline std::string biff_text(const std::string& latin1, int width = 2) {
  const std::string length = width == 1 ? std::string(1, static_cast<char>(latin1.size())) : le16(static_cast<std::uint32_t>(latin1.size()));
  return length + std::string(1, '\0') + latin1;
}

// One sheet's cell records.
class XlsSheet {
 public:
  XlsSheet(std::string name, std::vector<std::string>& strings) : name_(std::move(name)), strings_(&strings) {}

  const std::string& name() const { return name_; }
  const std::string& records() const { return records_; }

  XlsSheet& text(int row, int column, const std::string& text) {
    strings_->push_back(text);
    return add(0x00FD, cell(row, column, 0) + le32(static_cast<std::uint32_t>(strings_->size() - 1)));
  }
  XlsSheet& label(int row, int column, const std::string& text) { return add(0x0204, cell(row, column, 0) + biff_text(text)); }
  XlsSheet& number(int row, int column, double value, int xf = 0) { return add(0x0203, cell(row, column, xf) + le64(value)); }
  XlsSheet& rk(int row, int column, std::uint32_t rk, int xf = 0) { return add(0x027E, cell(row, column, xf) + le32(rk)); }
  // Whole numbers in columns from `column` on.
  XlsSheet& numbers(int row, int column, const std::vector<int>& values, int xf = 0) {
    std::string data = le16(row) + le16(column);
    for (const int value : values) data += le16(xf) + le32(static_cast<std::uint32_t>(value) << 2 | 2);
    return add(0x00BD, data + le16(column + static_cast<int>(values.size()) - 1));
  }
  XlsSheet& boolean(int row, int column, bool value) { return add(0x0205, cell(row, column, 0) + char(value) + '\0'); }
  XlsSheet& error(int row, int column, std::uint8_t code) { return add(0x0205, cell(row, column, 0) + char(code) + '\1'); }
  // A formula (its tokens left out: only the stored result is read) whose
  // stored result is a number, a text, a truth value or an error.
  XlsSheet& formula_number(int row, int column, double value, int xf = 0) { return formula(row, column, le64(value), xf); }
  XlsSheet& formula_text(int row, int column, const std::string& text) {
    formula(row, column, std::string("\0\0\0\0\0\0\xFF\xFF", 8), 0);
    return add(0x0207, biff_text(text));
  }
  XlsSheet& formula_truth(int row, int column, bool value) {
    return formula(row, column, std::string("\1\0", 2) + char(value) + std::string("\0\0\0\xFF\xFF", 5), 0);
  }
  XlsSheet& formula_error(int row, int column, std::uint8_t code) {
    return formula(row, column, std::string("\2\0", 2) + char(code) + std::string("\0\0\0\xFF\xFF", 5), 0);
  }
  XlsSheet& raw(const std::string& record) {
    records_ += record;
    return *this;
  }

 private:
  static std::string cell(int row, int column, int xf) { return le16(row) + le16(column) + le16(xf); }
  XlsSheet& formula(int row, int column, const std::string& result, int xf) {
    return add(0x0006, cell(row, column, xf) + result + le16(0) + le32(0) + le16(0));
  }
  XlsSheet& add(std::uint16_t type, const std::string& data) { return raw(biff_record(type, data)); }

  std::string name_;
  std::vector<std::string>* strings_;
  std::string records_;
};

class XlsBook {
 public:
  // Cell format 0 is General; add_format gives others.
  XlsBook() { xf_formats_.push_back(0); }

  // A cell format showing numbers in `code`; its index, for the cells.
  int add_format(const std::string& code) {
    const int id = 164 + static_cast<int>(codes_.size());
    store_code(id, code);
    return add_builtin_format(id);
  }
  // A FORMAT record for format `id`, as writers store localised codes of
  // built-in formats too.
  void store_code(int id, const std::string& code) { codes_.emplace_back(id, code); }
  int add_builtin_format(int id) {
    xf_formats_.push_back(id);
    return static_cast<int>(xf_formats_.size() - 1);
  }
  XlsSheet& sheet(const std::string& name) {
    sheets_.emplace_back(name, strings_);
    return sheets_.back();
  }

  // The workbook stream: globals, then each sheet.
  std::string stream() const {
    std::string head = bof(0x0005);
    for (const auto& [id, code] : codes_) head += biff_record(0x041E, le16(id) + biff_text(code));
    for (const int id : xf_formats_) head += biff_record(0x00E0, le16(0) + le16(id) + std::string(16, '\0'));
    std::string strings = le32(static_cast<std::uint32_t>(strings_.size())) + le32(static_cast<std::uint32_t>(strings_.size()));
    for (const std::string& text : strings_) strings += biff_text(text);
    head += biff_record(0x00FC, strings);
    std::size_t globals = head.size() + biff_record(0x000A, "").size();
    for (const XlsSheet& sheet : sheets_) globals += biff_record(0x0085, le32(0) + le16(0) + biff_text(sheet.name(), 1)).size();
    std::string bound, bodies;
    for (const XlsSheet& sheet : sheets_) {
      bound += biff_record(0x0085, le32(static_cast<std::uint32_t>(globals + bodies.size())) + le16(0) + biff_text(sheet.name(), 1));
      bodies += bof(0x0010) + sheet.records() + biff_record(0x000A, "");
    }
    return head + bound + biff_record(0x000A, "") + bodies;
  }

 private:
  static std::string bof(int kind) { return biff_record(0x0809, le16(0x0600) + le16(kind) + std::string(12, '\0')); }

  std::vector<std::pair<int, std::string>> codes_;
  std::vector<int> xf_formats_;
  std::vector<std::string> strings_;
  std::vector<XlsSheet> sheets_;
};

// Where the parts of a compound file made by compound_file() lie.
struct CompoundLayout {
  std::uint32_t fat_sectors = 0;
  std::uint32_t directory = 0;    // sector
  std::uint32_t first_data = 0;   // sector of the stream (or of the mini stream)
  bool mini = false;
};

inline std::size_t sector_offset(std::uint32_t sector) { return (std::size_t{sector} + 1) * 512; }

// A version 3 compound file (512-byte sectors) whose root holds `stream`
// under `name`: in the mini stream below 4096 bytes, in sectors of its own
// from there on.
inline std::string compound_file(const std::string& stream, CompoundLayout* layout = nullptr,
                                 const std::u16string& name = u"Workbook") {
  constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
  const bool mini = stream.size() < 4096;
  const std::uint32_t pieces = static_cast<std::uint32_t>((stream.size() + 63) / 64);
  const std::uint32_t mini_fat = mini ? (pieces + 127) / 128 : 0;
  const std::uint32_t data = static_cast<std::uint32_t>(((mini ? std::size_t{pieces} * 64 : stream.size()) + 511) / 512);
  std::uint32_t fat = 1;
  while (fat * 128 < fat + 1 + mini_fat + data) ++fat;
  const std::uint32_t directory = fat, first_mini_fat = fat + 1, first_data = fat + 1 + mini_fat;
  std::vector<std::uint32_t> table(std::size_t{fat} * 128, kFree);
  for (std::uint32_t i = 0; i < fat; ++i) table[i] = 0xFFFFFFFD;
  table[directory] = kEnd;
  const auto chain = [&](std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) table[first + i] = i + 1 == count ? kEnd : first + i + 1;
  };
  chain(first_mini_fat, mini_fat);
  chain(first_data, data);
  std::string header = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(16, '\0') + le16(0x3E) + le16(3) + le16(0xFFFE) +
                       le16(9) + le16(6) + std::string(6, '\0') + le32(0) + le32(fat) + le32(directory) + le32(0) +
                       le32(4096) + le32(mini ? first_mini_fat : kEnd) + le32(mini_fat) + le32(kEnd) + le32(0);
  for (std::uint32_t i = 0; i < 109; ++i) header += le32(i < fat ? i : kFree);
  std::string file = header;
  for (const std::uint32_t entry : table) file += le32(entry);
  const auto entry = [](const std::u16string& entry_name, int type, std::uint32_t child, std::uint32_t start, std::uint32_t size) {
    std::string bytes;
    for (const char16_t c : entry_name) bytes += le16(c);
    bytes.resize(64, '\0');
    bytes += le16(entry_name.empty() ? 0 : static_cast<std::uint32_t>(entry_name.size() + 1) * 2) + char(type) + '\1' +
             le32(0xFFFFFFFF) + le32(0xFFFFFFFF) + le32(child) + std::string(36, '\0') + le32(start) + le32(size) + le32(0);
    return bytes;
  };
  const std::uint32_t size = static_cast<std::uint32_t>(stream.size());
  file += entry(u"Root Entry", 5, 1, mini ? first_data : kEnd, mini ? pieces * 64 : 0) +
          entry(name, 2, 0xFFFFFFFF, mini ? 0 : first_data, size) + entry(u"", 0, 0xFFFFFFFF, 0, 0) + entry(u"", 0, 0xFFFFFFFF, 0, 0);
  std::vector<std::uint32_t> small(std::size_t{mini_fat} * 128, kFree);
  for (std::uint32_t i = 0; mini && i < pieces; ++i) small[i] = i + 1 == pieces ? kEnd : i + 1;
  for (const std::uint32_t piece : small) file += le32(piece);
  file += stream;
  file.resize(sector_offset(first_data + data), '\0');
  if (layout) *layout = {fat, directory, first_data, mini};
  return file;
}

}  // namespace kelvane::testing
