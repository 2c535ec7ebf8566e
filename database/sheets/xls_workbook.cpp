// The workbook stream is held whole (a BIFF8 sheet is at most 65 536 rows
// of 256 columns) and counted against the limit together with the shared
// strings; the file's own bytes are let go once the stream is out. A sheet
// is read from its BOF record to its EOF, handing on each row when the next
// begins, so memory holds one row of cells; records of charts drawn on the
// sheet (a BOF/EOF pair inside) are passed over. A number shows through its
// cell's format (XF record) and the format's code (FORMAT record, or one of
// Excel's built-in codes), as in the other kinds of workbook.
#include "xls_workbook.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "biff_records.h"
#include "compound_file.h"
#include "database_errors.h"
#include "database_file.h"

namespace kelvane {
namespace {

// Reads an Excel 97-2003 workbook in two stages. Constructing an XlsWorkbook takes the stream out
// of the compound file and walks its globals, which fills the lists of sheets, formats and shared
// strings. Each read_sheet then runs a fresh SheetReader that borrows those lists, turns records
// into cells and passes them to a RowGatherer, which puts each row in order for the sink. Whatever
// cannot be read ends in a DatabaseError that starts with the file or sheet concerned.
constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kGlobals = 0x0005;
constexpr std::uint16_t kWorksheet = 0x0010;
constexpr std::uint8_t kWorksheetKind = 0;
constexpr std::uint32_t kMostBiffColumns = 256;

std::string error_text(std::uint8_t code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    // Codes not listed above all show as this one text, so an unknown code still gives an error
    // cell instead of stopping the read.
    default: return "#GETTING_DATA";
  }
}

std::string read_file(FileSystem& files, const std::string& path, std::uint64_t most_bytes) {
  std::string bytes;
  read_table_file(files, path, most_bytes, [&](std::string_view piece) { bytes.append(piece); });
  return bytes;
}

struct SheetEntry {
  std::string name;
  std::uint32_t offset = 0;
};

// The cells of one sheet, gathered a row at a time.
class RowGatherer {
 public:
  // Both arguments are kept by reference and must outlive the gatherer.
  RowGatherer(SheetRowSink& sink, const std::string& where) : sink_(sink), where_(where) {}

  // Takes cells in file order. Columns may come in any order within a row, but rows must not go
  // back: after row 5, a cell of row 4 throws. The former row is flushed while row_ still holds
  // its number, so row_ may change only afterwards.
  void add(std::uint16_t row, SheetCell cell) {
    if (row != row_) {
      flush();
      if (row_ != kNone && row < row_) {
        throw DatabaseError(where_ + ": row " + std::to_string(row + 1) + " is stored after row " + std::to_string(row_ + 1) +
                            "; open and save the workbook in a spreadsheet program");
      }
      row_ = row;
    }
    cells_.push_back(std::move(cell));
  }

  void flush() {
    if (cells_.empty()) return;
    // The last record of a cell is the one that counts.
    std::stable_sort(cells_.begin(), cells_.end(), [](const SheetCell& a, const SheetCell& b) { return a.column < b.column; });
    std::vector<SheetCell> unique;
    for (SheetCell& cell : cells_) {
      // The stable sort keeps records of one column in file order, so dropping the one before
      // leaves the latest: columns 3, 1, 3 sort to 1, 3, 3 and the second 3 stays.
      if (!unique.empty() && unique.back().column == cell.column) unique.pop_back();
      unique.push_back(std::move(cell));
    }
    // Empty texts go only after duplicates are settled. An empty text stored over an earlier value
    // thus removes the cell; erased sooner, it would let the old value show again.
    std::erase_if(unique, [](const SheetCell& cell) { return cell.kind == SheetCell::Kind::kText && cell.text.empty(); });
    // Rows are stored from 0 and handed on from 1. A row left without cells is not handed on at
    // all.
    if (!unique.empty()) sink_.row(std::uint64_t{row_} + 1, unique);
    cells_.clear();
  }

 private:
  // Lies above any 16-bit row number, so it cannot be mistaken for a stored row; add must test for
  // it, or the first row would seem to go backwards.
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  SheetRowSink& sink_;
  const std::string& where_;
  std::uint32_t row_ = kNone;
  std::vector<SheetCell> cells_;
};

class XlsWorkbook : public Workbook {
 public:
  XlsWorkbook(FileSystem& files, const std::string& path, ZipLimits limits)
      : path_(path), where_("cannot open spreadsheet \"" + path + "\""), most_bytes_(limits.most_bytes) {
    // The file's bytes are a temporary that dies with this statement. read_globals needs stream_
    // filled, so it comes second.
    take_stream(read_file(files, path, most_bytes_));
    read_globals();
  }

  std::vector<std::string> sheet_names() const override {
    std::vector<std::string> names;
    for (const SheetEntry& sheet : sheets_) names.push_back(sheet.name);
    return names;
  }

  void read_sheet(std::size_t index, SheetRowSink& sink) override;

 private:
  class SheetReader;

  // Being noreturn, it can end a switch case or a branch without a break or return after it.
  [[noreturn]] void fail(const std::string& why) const { throw DatabaseError(where_ + ": " + why); }

  void take_stream(const std::string& bytes) {
    const CompoundFile file(bytes, path_);
    // File and stream are in memory together here, so the stream gets what the file leaves of the
    // limit: with a limit of 100 bytes, a file of 30 leaves 70. The min keeps a larger file from
    // wrapping the unsigned difference; it leaves 0.
    const std::uint64_t room = most_bytes_ - std::min<std::uint64_t>(bytes.size(), most_bytes_);
    if (std::optional<std::string> stream = file.stream("Workbook", room)) {
      stream_ = std::move(*stream);
    } else if (file.stream("Book", room)) {
      fail("it is an Excel 5.0/95 workbook, which is not read; save it as an Excel 97-2003 workbook or as .xlsx");
    } else {
      fail("it holds no workbook stream (another Office document?)");
    }
    // Counting starts anew from the stream alone, since the file's bytes are about to go;
    // read_strings adds to it.
    held_ = stream_.size();
  }

  // Gathers format codes and XF records first and joins them only after the loop, so a FORMAT
  // record may come before or after the XF that names it.
  void read_globals() {
    BiffStream records(stream_, 0, where_);
    BiffRecord record;
    if (!records.next(record) || record.type != biff::kBof) fail("its workbook stream does not begin with a BOF record");
    check_bof(record, kGlobals);
    std::map<std::uint16_t, std::string> codes;
    std::vector<std::uint16_t> xf_formats;
    while (records.next(record) && record.type != biff::kEof) read_global(record, codes, xf_formats);
    // One entry per XF record, in file order, because cells name their format by that position.
    for (const std::uint16_t id : xf_formats) {
      // Writers also store codes for built-in formats, localised ("Standard"
      // for General); a built-in plain format shows as it always does.
      NumberFormat builtin = excel_builtin_format(id);
      const auto code = codes.find(id);
      // A stored code wins for ids from 164 on and for built-ins of kind kOther; an id without a
      // stored code falls back to the built-in lookup.
      const bool plain = id < 164 && builtin.kind != NumberFormat::Kind::kOther;
      formats_.push_back(code == codes.end() || plain ? std::move(builtin) : excel_number_format(code->second));
    }
  }

  void check_bof(const BiffRecord& record, std::uint16_t kind) const {
    BiffReader data(record, where_);
    const std::uint16_t version = data.u16();
    if (version != kBiff8) {
      // The high byte is the version: 0x0500 is reported as 5.
      fail("it is a workbook of an Excel before 97 (BIFF version " + std::to_string(version >> 8) +
           "), which is not read; save it as an Excel 97-2003 workbook or as .xlsx");
    }
    if (data.u16() != kind) fail("the record at byte " + std::to_string(record.offset) + " begins another kind of part than the workbook says");
  }

  void read_global(const BiffRecord& record, std::map<std::uint16_t, std::string>& codes,
                   std::vector<std::uint16_t>& xf_formats) {
    BiffReader data(record, where_);
    switch (record.type) {
      case biff::kFilePass: fail("it is protected by a password; save it without one");
      case biff::kBoundSheet: {
        SheetEntry sheet;
        sheet.offset = data.u32();
        // The sheet's visibility, passed over: hidden sheets are listed like the others.
        data.u8();
        const std::uint8_t kind = data.u8();
        const std::uint8_t length = data.u8();
        sheet.name = data.text(length, false);
        // Chart sheets and other kinds are left out, so a sheet index counts worksheets only, not
        // BOUNDSHEET records.
        if (kind == kWorksheetKind) sheets_.push_back(std::move(sheet));
        break;
      }
      case biff::kFormat: {
        const std::uint16_t id = data.u16();
        const std::uint16_t length = data.u16();
        codes[id] = data.text(length, false);
        break;
      }
      case biff::kXf:
        // The font index comes first and is not needed; the number format's id follows.
        data.u16();
        xf_formats.push_back(data.u16());
        break;
      case biff::kSst: read_strings(data); break;
      default: break;
    }
  }

  void read_strings(BiffReader& data) {
    // The first count is of uses by cells; the second, of distinct strings, tells how many follow.
    data.u32();
    const std::uint32_t count = data.u32();
    strings_.clear();
    // Each string takes at least 3 bytes, so a count past the stream's size
    // is refused before anything is kept for it.
    if (count > stream_.size() / 3) fail("its shared strings declare " + std::to_string(count) + " strings, more than the file can hold");
    strings_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint16_t length = data.u16();
      strings_.push_back(data.text(length, true));
      held_ += strings_.back().size();
      // Tested after every string, so decoding stops soon after the limit is crossed instead of at
      // the end of the table.
      if (held_ > most_bytes_) fail("its workbook stream and shared strings hold more than " + std::to_string(most_bytes_ >> 20) + " MiB");
    }
  }

  // Cells carry this pointer on to the sink. It holds as long as the workbook does, since formats_
  // no longer changes once the constructor is done.
  const NumberFormat* format_at(std::uint16_t xf) const { return xf < formats_.size() ? &formats_[xf] : nullptr; }

  std::string path_;
  std::string where_;
  std::uint64_t most_bytes_;
  std::uint64_t held_ = 0;
  std::string stream_;
  std::vector<SheetEntry> sheets_;
  std::vector<NumberFormat> formats_;
  std::vector<std::string> strings_;
};

// One sheet's substream, record by record.
class XlsWorkbook::SheetReader {
 public:
  // The index must already be checked, as read_sheet does. rows_ refers to the member where_, not
  // to the parameter, so where_ has to stay declared before rows_.
  SheetReader(const XlsWorkbook& book, std::size_t index, const std::string& where, SheetRowSink& sink)
      : book_(book), sheet_(book.sheets_[index]), where_(where), rows_(sink, where_) {}

  void read() {
    if (sheet_.offset >= book_.stream_.size()) fail("the workbook places it past the end of the workbook stream");
    BiffStream records(book_.stream_, sheet_.offset, where_);
    BiffRecord record;
    if (!records.next(record) || record.type != biff::kBof) fail("the workbook places it where no sheet begins");
    // Counts open BOF records, the sheet's own being read already. A chart inside raises it to 2,
    // which hides its records; its EOF brings it back to 1 and the sheet's EOF to 0.
    int depth = 1;
    while (depth > 0) {
      if (!records.next(record)) fail("it ends without its EOF record");
      if (record.type == biff::kBof) ++depth;
      if (record.type == biff::kEof) --depth;
      if (depth == 1) read_record(record);
    }
    // A formula at the very end may still wait for its text, and its cell must join the last row
    // before that row is flushed.
    end_formula();
    rows_.flush();
  }

 private:
  [[noreturn]] void fail(const std::string& why) const { throw DatabaseError(where_ + ": " + why); }

  void read_record(const BiffRecord& record) {
    // STRING completes the waiting formula, so it is handled before end_formula could give that
    // formula up. Records that are not cells leave the formula waiting, so its STRING need not
    // follow directly.
    if (record.type == biff::kString) return formula_text(record);
    if (record.type == biff::kLabelSst || record.type == biff::kLabel || record.type == biff::kRString ||
        record.type == biff::kNumber || record.type == biff::kRk || record.type == biff::kMulRk ||
        record.type == biff::kFormula || record.type == biff::kBoolErr) {
      end_formula();
      BiffReader data(record, where_);
      read_cell(record, data);
    }
  }

  void read_cell(const BiffRecord& record, BiffReader& data) {
    const std::uint16_t row = data.u16();
    const std::uint16_t column = data.u16();
    // MULRK has no single format after the column, so it must branch off before xf is read.
    if (record.type == biff::kMulRk) return multiple_numbers(row, column, data);
    const std::uint16_t xf = data.u16();
    SheetCell cell = cell_at(row, column);
    switch (record.type) {
      case biff::kLabelSst: {
        const std::uint32_t index = data.u32();
        if (index >= book_.strings_.size()) fail(cell_name(sheet_.name, row + 1u, column + 1u) + " names shared string " + std::to_string(index) + ", which the workbook does not have");
        cell.text = book_.strings_[index];
        break;
      }
      case biff::kLabel:
      case biff::kRString: {
        const std::uint16_t length = data.u16();
        cell.text = data.text(length, false);
        break;
      }
      case biff::kNumber: number(cell, row, xf, data.f64()); break;
      case biff::kRk: number(cell, row, xf, rk_number(data.u32())); break;
      case biff::kBoolErr: {
        // Read in a statement of its own: as two arguments of one call, the value and the error
        // flag could be read in either order.
        const std::uint8_t value = data.u8();
        truth_or_error(cell, value, data.u8());
        break;
      }
      // Only FORMULA gets here. It returns because formula() adds the cell itself, or holds it
      // back.
      default: return formula(cell, row, xf, data);
    }
    rows_.add(row, std::move(cell));
  }

  SheetCell cell_at(std::uint16_t row, std::uint16_t column) const {
    if (column >= kMostBiffColumns) {
      fail("row " + std::to_string(row + 1) + " holds a cell in column " + std::to_string(column + 1) +
           ", past the 256 an Excel 97-2003 sheet has");
    }
    SheetCell cell;
    cell.column = column + 1u;
    return cell;
  }

  void number(SheetCell& cell, std::uint16_t row, std::uint16_t xf, double value) const {
    cell.kind = SheetCell::Kind::kNumber;
    cell.number = value;
    cell.format = book_.format_at(xf);
    if (!cell.format) {
      fail(cell_name(sheet_.name, row + 1u, cell.column) + " names cell format " + std::to_string(xf) +
           ", which the workbook does not have");
    }
  }

  static void truth_or_error(SheetCell& cell, std::uint8_t value, std::uint8_t is_error) {
    cell.kind = is_error ? SheetCell::Kind::kError : SheetCell::Kind::kBoolean;
    cell.text = is_error ? error_text(value) : value ? "TRUE" : "FALSE";
  }

  void multiple_numbers(std::uint16_t row, std::uint16_t first, BiffReader& data) {
    // (xf, rk) pairs of 6 bytes, then the last column.
    const std::size_t count = data.left_in_piece() >= 2 ? (data.left_in_piece() - 2) / 6 : 0;
    for (std::size_t i = 0; i < count; ++i) {
      // Limited before narrowing so that a sum past 65535 cannot wrap round to a low column. With
      // first 254 and four numbers, columns 254 and 255 are taken and 256 throws in cell_at.
      SheetCell cell = cell_at(row, static_cast<std::uint16_t>(std::min<std::size_t>(first + i, 0xFFFF)));
      const std::uint16_t xf = data.u16();
      number(cell, row, xf, rk_number(data.u32()));
      rows_.add(row, std::move(cell));
    }
  }

  // A formula's stored result: a number, a truth value, an error, an empty
  // text, or a text that the STRING record after it holds.
  void formula(SheetCell& cell, std::uint16_t row, std::uint16_t xf, BiffReader& data) {
    std::uint8_t result[8];
    for (std::uint8_t& byte : result) byte = data.u8();
    // Two 0xFF bytes at the end mark a result that is not a number; as a double they would make a
    // NaN. Byte 0 then tells the kind and byte 2 holds the truth value or error code.
    if (result[6] != 0xFF || result[7] != 0xFF) {
      double value = 0;
      std::memcpy(&value, result, sizeof value);
      number(cell, row, xf, value);
      rows_.add(row, std::move(cell));
      return;
    }
    switch (result[0]) {
      // Held back until its STRING record comes. The row is kept beside it because a SheetCell is
      // given only its column here.
      case 0: pending_ = cell; pending_row_ = row; return;
      case 1: truth_or_error(cell, result[2], 0); break;
      case 2: truth_or_error(cell, result[2], 1); break;
      case 3: return;
      default: cell.kind = SheetCell::Kind::kNoResult; break;
    }
    rows_.add(row, std::move(cell));
  }

  void formula_text(const BiffRecord& record) {
    // A STRING record with no formula waiting belongs to no cell and is passed over.
    if (!pending_) return;
    BiffReader data(record, where_);
    const std::uint16_t length = data.u16();
    pending_->text = data.text(length, false);
    rows_.add(pending_row_, std::move(*pending_));
    pending_.reset();
  }

  // A text result whose STRING record does not follow is none.
  void end_formula() {
    // Does nothing when no formula waits, so it can be called before every cell record.
    if (!pending_) return;
    pending_->kind = SheetCell::Kind::kNoResult;
    rows_.add(pending_row_, std::move(*pending_));
    pending_.reset();
  }

  const XlsWorkbook& book_;
  const SheetEntry& sheet_;
  std::string where_;
  RowGatherer rows_;
  std::optional<SheetCell> pending_;
  std::uint16_t pending_row_ = 0;
};

void XlsWorkbook::read_sheet(std::size_t index, SheetRowSink& sink) {
  // at() throws std::out_of_range for a bad index before the reader takes its unchecked reference
  // to the sheet.
  const std::string where = "spreadsheet \"" + path_ + "\", sheet \"" + sheets_.at(index).name + "\"";
  SheetReader reader(*this, index, where, sink);
  reader.read();
}

}  // namespace

// Globals are read and checked here, so a password or an old version fails on opening; faults
// inside a sheet show only in read_sheet.
std::unique_ptr<Workbook> open_xls_workbook(FileSystem& files, const std::string& path, ZipLimits limits) {
  return std::make_unique<XlsWorkbook>(files, path, limits);
}

}  // namespace kelvane
