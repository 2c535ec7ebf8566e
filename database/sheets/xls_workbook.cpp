// FreeXL tells a cell's kind (integer, real, text, date, time) but not its
// number format: a number reads as in General, and a date or time, which
// FreeXL tells by the format, is refused as in the other kinds.
#include "xls_workbook.h"

#include <freexl.h>

#include <memory>

#include "database_errors.h"
#include "quiet_stdio.h"

namespace kelvane {
namespace {

std::string freexl_reason(int code) {
  switch (code) {
    case FREEXL_FILE_NOT_FOUND: return "the file cannot be opened";
    case FREEXL_INSUFFICIENT_MEMORY: return "it needs more memory than there is";
    case FREEXL_INVALID_CFBF_HEADER: case FREEXL_CFBF_INVALID_SIGNATURE: return "it is not an Excel 97-2003 workbook";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return "it holds no workbook stream (another Office document?)";
    case FREEXL_UNSUPPORTED_CHARSET: return "its code page is not supported";
    case FREEXL_CRAFTED_FILE: return "it is damaged or crafted to harm";
    default: return "it is damaged (FreeXL error " + std::to_string(code) + ")";
  }
}

struct FreexlCloser {
  void operator()(const void* handle) const { freexl_close(handle); }
};
using FreexlHandle = std::unique_ptr<const void, FreexlCloser>;

class XlsWorkbook : public Workbook {
 public:
  explicit XlsWorkbook(const std::string& path) : path_(path) {
    QuietStdio quiet;
    const void* handle = nullptr;
    const int rc = freexl_open(path.c_str(), &handle);
    // FreeXL hands out a handle also when it fails, to be closed.
    handle_.reset(handle);
    if (rc != FREEXL_OK) fail_open(freexl_reason(rc));
    unsigned int info = 0;
    if (freexl_get_info(handle_.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
      fail_open("it is protected by a password; save it without one");
    }
    unsigned int count = 0;
    if (freexl_get_info(handle_.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) fail_open("its sheets cannot be listed");
    // FreeXL numbers sheets with an unsigned short.
    if (count > 65535) fail_open("it lists more sheets than a workbook may have");
    for (unsigned int i = 0; i < count; ++i) {
      const char* name = nullptr;
      if (freexl_get_worksheet_name(handle_.get(), static_cast<unsigned short>(i), &name) != FREEXL_OK || !name) {
        fail_open("a sheet's name cannot be read");
      }
      names_.emplace_back(name);
    }
  }
  std::vector<std::string> sheet_names() const override { return names_; }

  void read_sheet(std::size_t index, SheetRowSink& sink) override {
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle_.get(), static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle_.get(), &rows, &columns) != FREEXL_OK) {
      fail_sheet(index, "its cells cannot be read");
    }
    std::vector<SheetCell> cells;
    for (unsigned int row = 0; row < rows; ++row) {
      cells.clear();
      for (unsigned short column = 0; column < columns; ++column) {
        SheetCell cell;
        cell.column = column + 1u;
        if (read_cell(index, row, column, cell)) cells.push_back(std::move(cell));
      }
      if (!cells.empty()) sink.row(row + 1u, cells);
    }
  }

 private:
  [[noreturn]] void fail_open(const std::string& why) const {
    throw DatabaseError("cannot open spreadsheet \"" + path_ + "\": " + why);
  }
  [[noreturn]] void fail_sheet(std::size_t index, const std::string& why) const {
    throw DatabaseError("spreadsheet \"" + path_ + "\", sheet \"" + names_.at(index) + "\": " + why);
  }

  // False for a cell that holds nothing.
  bool read_cell(std::size_t index, unsigned int row, unsigned short column, SheetCell& cell) const {
    FreeXL_CellValue value{};
    if (freexl_get_cell_value(handle_.get(), row, column, &value) != FREEXL_OK) {
      fail_sheet(index, cell_name(names_.at(index), row + 1u, column + 1u) + " cannot be read");
    }
    switch (value.type) {
      case FREEXL_CELL_INT:
        cell.kind = SheetCell::Kind::kNumber;
        cell.number = value.value.int_value;
        return true;
      case FREEXL_CELL_DOUBLE:
        cell.kind = SheetCell::Kind::kNumber;
        cell.number = value.value.double_value;
        return true;
      case FREEXL_CELL_TEXT:
      case FREEXL_CELL_SST_TEXT:
        cell.text = value.value.text_value ? value.value.text_value : "";
        return !cell.text.empty();
      case FREEXL_CELL_DATE:
      case FREEXL_CELL_DATETIME:
      case FREEXL_CELL_TIME:
        cell.kind = SheetCell::Kind::kDate;
        cell.text = value.value.text_value ? value.value.text_value : "";
        return true;
      default:
        return false;
    }
  }

  std::string path_;
  FreexlHandle handle_;
  std::vector<std::string> names_;
};

}  // namespace

std::unique_ptr<Workbook> open_xls_workbook(const std::string& path) { return std::make_unique<XlsWorkbook>(path); }

}  // namespace kelvane
