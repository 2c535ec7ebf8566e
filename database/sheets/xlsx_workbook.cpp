// A sheet part is read as a stream: each row's cells are gathered while the
// row is open and handed on at its end, so memory holds one row, the shared
// strings and the styles, never the whole sheet.
#include "xlsx_workbook.h"

#include <charconv>
#include <cmath>

#include "database_errors.h"
#include "xlsx_parts.h"
#include "xml_part.h"

namespace kelvane {
namespace {

// Reads an Office Open XML workbook. The constructor follows the package's relationships to the
// workbook part and loads the sheet list and cell formats; the shared strings wait for the first
// read_sheet. For a sheet, SheetHandler gathers the text of a cell between its start and end tags,
// make_cell turns it into a typed SheetCell, and the end of the row passes the cells to the sink.
// The shared strings and the open row are both counted against the workbook's one SheetMemory.
constexpr std::size_t kMostCellBytes = std::size_t{32} << 20;

// The first relationship of the type wins; an empty string means there is none.
std::string part_of(const std::vector<XlsxRelationship>& relationships, std::string_view type) {
  for (const XlsxRelationship& relationship : relationships) {
    if (relationship.type == type) return relationship.target;
  }
  return {};
}

// Serves one reading of one sheet part. It keeps references to the names, formats, strings and
// sink it is given, so they must outlive the parse.
class SheetHandler : public XmlHandler {
 public:
  SheetHandler(const std::string& file, const std::string& part, const std::string& sheet,
               const std::vector<NumberFormat>& formats, const SharedStrings& strings, SheetRowSink& sink,
               SheetMemory& memory)
      : file_(file), part_(part), sheet_(sheet), formats_(formats), strings_(strings), sink_(sink), row_held_(memory) {}

  void start(std::string_view name, const char** attributes) override {
    const std::string_view local = xml_local_name(name);
    // Other parts of a worksheet (conditional formats, extensions) may hold
    // elements of the same names.
    if (local == "sheetData") in_sheet_data_ = true;
    if (!in_sheet_data_) return;
    if (local == "row") {
      start_row(attributes);
    } else if (local == "c") {
      start_cell(attributes);
    } else if (local == "v") {
      // Remembered apart from the text, because an empty v and a missing one mean different things
      // to make_cell.
      has_value_element_ = true;
      capture(value_, true);
    } else if (local == "f") {
      // The formula's own text is not captured; only its stored result is read.
      has_formula_ = true;
    } else if (local == "rPh") {
      ++phonetic_depth_;
    } else if (local == "t" && in_cell_ && phonetic_depth_ == 0) {
      // Rich text: the runs of an inline string are joined.
      capture(inline_text_, false);
    }
  }

  void end(std::string_view name) override {
    const std::string_view local = xml_local_name(name);
    if (local == "sheetData") in_sheet_data_ = false;
    if (!in_sheet_data_) return;
    if (local == "v" || local == "t") {
      // With no target set, text between elements, such as line breaks, is dropped.
      capturing_ = nullptr;
    } else if (local == "rPh") {
      --phonetic_depth_;
    } else if (local == "c") {
      end_cell();
    } else if (local == "row" && !cells_.empty()) {
      // A row without cells is not passed on, so the sink must go by the row number and not count
      // the calls.
      sink_.row(row_, cells_);
      cells_.clear();
      row_held_.clear();
    }
  }

  void text(std::string_view chars) override {
    if (!capturing_) return;
    // Text may come in several pieces, so the limit applies to what is gathered so far plus the
    // new piece.
    if (capturing_->size() + chars.size() > kMostCellBytes) {
      fail("holds more than " + std::to_string(kMostCellBytes >> 20) + " MiB of text");
    }
    *capturing_ += chars;
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    throw DatabaseError("spreadsheet \"" + file_ + "\", part " + part_ + ": " + cell_name(sheet_, row_, column_) + " " + why);
  }
  // For errors met before the cell's column is known, where cell_name would give a wrong cell.
  [[noreturn]] void fail_row(const std::string& why) const {
    throw DatabaseError("spreadsheet \"" + file_ + "\", part " + part_ + ", sheet \"" + sheet_ + "\": " + why);
  }

  // The row's cells are copies: a shared string is one for each cell that
  // names it.
  void hold(std::uint64_t bytes) {
    if (!row_held_.add(bytes)) fail(row_held_.memory().over_limit());
  }

  void capture(std::string& into, bool afresh) {
    if (afresh) into.clear();
    capturing_ = &into;
  }

  void start_row(const char** attributes) {
    // The r attribute is optional; a row without it follows the one before.
    std::uint64_t row = row_ + 1;
    if (const char* r = xml_attribute(attributes, "r")) {
      const std::string_view digits(r);
      const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), row);
      if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) fail_row("row number \"" + digits_text(r) + "\" is not a number");
    }
    // Rows must strictly ascend, which also refuses a repeated row. Since row_ starts at 0, a row
    // numbered 0 is refused as well.
    if (row <= row_ || row > kMostSheetRows) {
      fail_row("row " + std::to_string(row) + " follows row " + std::to_string(row_) +
               " or lies past the last row a sheet may have (" + std::to_string(kMostSheetRows) + ")");
    }
    row_ = row;
    // Columns count from 1, so 0 stands for "before the first cell".
    column_ = 0;
    cells_.clear();
    row_held_.clear();
  }

  static std::string digits_text(const char* text) { return std::string(text).substr(0, 20); }

  void start_cell(const char** attributes) {
    std::uint32_t column = column_ + 1;
    // Only the letters of the reference are used; the row number comes from the row element.
    // Without a reference the cell takes the next column.
    if (const char* r = xml_attribute(attributes, "r")) column = column_of(r);
    if (column <= column_ || column > kMostSheetColumns) {
      fail_row("row " + std::to_string(row_) + ": a cell lies before the one it follows, or past the last column");
    }
    column_ = column;
    const char* type = xml_attribute(attributes, "t");
    // A cell that gives no type holds a number.
    type_ = type ? type : "n";
    const char* style = xml_attribute(attributes, "s");
    style_ = style ? std::atoll(style) : 0;
    // Style 0 is let through even when the workbook has no styles; such a number gets no format in
    // make_cell.
    if (style_ < 0 || (style_ > 0 && static_cast<std::size_t>(style_) >= formats_.size())) fail("names cell style " + std::to_string(style_) + ", which the workbook does not have");
    // The handler is reused for every cell, so whatever the last one left must go, or an empty
    // cell would take over its value or its formula mark.
    value_.clear();
    inline_text_.clear();
    has_formula_ = false;
    has_value_element_ = false;
    in_cell_ = true;
  }

  std::uint32_t column_of(std::string_view reference) const {
    std::uint32_t column = 0;
    std::size_t i = 0;
    // Stops after three letters, which also keeps the sum small: "AB12" gives 1 * 26 + 2 = 28, and
    // "ZZZ" gives 18278, which the caller refuses if it lies past the last column.
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z' && i < 3; ++i) {
      column = column * 26 + static_cast<std::uint32_t>(reference[i] - 'A' + 1);
    }
    if (i == 0) fail_row("row " + std::to_string(row_) + ": cell reference \"" + std::string(reference.substr(0, 20)) + "\" names no column");
    return column;
  }

  void end_cell() {
    in_cell_ = false;
    SheetCell cell;
    cell.column = column_;
    // An empty cell is dropped, but column_ has already moved on, so the order check still covers
    // it.
    if (!make_cell(cell)) return;
    // A shared string was held before it was copied.
    if (type_ != "s") hold(cell.text.size());
    // The cell itself is counted besides its text, so a row of very many short cells also meets
    // the limit.
    hold(sizeof(SheetCell));
    cells_.push_back(std::move(cell));
  }

  // False for a cell that holds nothing.
  bool make_cell(SheetCell& cell) {
    const bool has_value = !value_.empty() || type_ == "inlineStr" || type_ == "str";
    // An empty <v> is a formula's empty text result where the cell holds
    // text, and no result otherwise (openpyxl writes one for every formula).
    const bool text_result = type_ == "str" && has_value_element_;
    // Must come before the types are told apart: a formula with an empty v and no type would
    // otherwise count as an empty cell, and its lack of a result would go unnoticed. With type
    // "str" the same empty v is an empty text, and the cell is dropped below.
    if (has_formula_ && value_.empty() && !text_result && type_ != "inlineStr") {
      cell.kind = SheetCell::Kind::kNoResult;
      return true;
    }
    if (type_ == "s") return shared_text(cell);
    if (type_ == "inlineStr" || type_ == "str") {
      cell.text = type_ == "str" ? value_ : inline_text_;
      // Empty text counts as no cell at all, as it does for a shared string.
      return !cell.text.empty();
    }
    if (!has_value) return false;
    if (type_ == "b") {
      cell.kind = SheetCell::Kind::kBoolean;
      cell.text = value_ == "1" ? "TRUE" : "FALSE";
    } else if (type_ == "e") {
      cell.kind = SheetCell::Kind::kError;
      cell.text = value_;
    } else if (type_ == "d") {
      cell.kind = SheetCell::Kind::kDate;
      cell.text = value_;
    } else {
      cell.kind = SheetCell::Kind::kNumber;
      cell.number = number_of(value_);
      // Points into the workbook's list of formats, which is complete before any sheet is read and
      // does not change afterwards.
      cell.format = style_ < static_cast<long long>(formats_.size()) ? &formats_[style_] : nullptr;
    }
    return true;
  }

  bool shared_text(SheetCell& cell) {
    std::size_t index = 0;
    const auto result = std::from_chars(value_.data(), value_.data() + value_.size(), index);
    // The whole value must be an index below the number of strings; an empty value, "3x" and a
    // negative number are refused. This check is what allows the call to at() below.
    if (result.ec != std::errc() || result.ptr != value_.data() + value_.size() || index >= strings_.size()) {
      fail("names shared string \"" + value_.substr(0, 20) + "\", which the workbook does not have");
    }
    const std::string_view text = strings_.at(index);
    if (text.empty()) return false;
    // Counted before the copy is made, so a long string named by many cells is stopped before it
    // takes the memory.
    hold(text.size());
    cell.text = text;
    return true;
  }

  double number_of(const std::string& text) const {
    double number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars also accepts "nan" and "inf", which is why the result must be finite too. It
    // ignores the locale, so the decimal sign is a point everywhere.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(number)) {
      fail("holds \"" + text.substr(0, 40) + "\" as a number, which is not one");
    }
    return number;
  }

  const std::string& file_;
  const std::string& part_;
  const std::string& sheet_;
  const std::vector<NumberFormat>& formats_;
  const SharedStrings& strings_;
  SheetRowSink& sink_;
  HeldBytes row_held_;
  std::uint64_t row_ = 0;
  std::uint32_t column_ = 0;
  std::vector<SheetCell> cells_;
  std::string type_;
  long long style_ = 0;
  std::string value_;
  std::string inline_text_;
  // Points to value_ or inline_text_ while a v or t is open, and is null otherwise.
  std::string* capturing_ = nullptr;
  int phonetic_depth_ = 0;
  bool has_formula_ = false;
  bool has_value_element_ = false;
  bool in_sheet_data_ = false;
  bool in_cell_ = false;
};

class XlsxWorkbook : public Workbook {
 public:
  // The base class is initialised first, so the limit is read from the archive before the pointer
  // is moved into the member.
  explicit XlsxWorkbook(std::unique_ptr<ZipArchive> archive)
      : Workbook(archive->limits().most_bytes), archive_(std::move(archive)) {
    std::string workbook = part_of(read_xlsx_relationships(*archive_, ""), "officeDocument");
    // A package whose relationships name no main document is tried under the usual name before it
    // is refused.
    if (workbook.empty()) workbook = "xl/workbook.xml";
    if (!archive_->has(workbook)) {
      throw DatabaseError("cannot open spreadsheet \"" + archive_->path() +
                          "\": an Office Open XML file, but not a workbook (it has no " + workbook + ")");
    }
    relationships_ = read_xlsx_relationships(*archive_, workbook);
    sheets_ = read_xlsx_sheet_list(*archive_, workbook);
    // Styles are optional. Without them formats_ stays empty, and only style 0 is then accepted.
    if (const std::string styles = part_of(relationships_, "styles"); !styles.empty() && archive_->has(styles)) {
      formats_ = read_xlsx_cell_formats(*archive_, styles);
    }
  }

  std::vector<std::string> sheet_names() const override {
    std::vector<std::string> names;
    for (const XlsxSheetEntry& sheet : sheets_) names.push_back(sheet.name);
    return names;
  }

  void read_sheet(std::size_t index, SheetRowSink& sink) override {
    // Read only when a sheet is: listing the sheets needs none.
    if (!strings_read_) {
      strings_held_.clear();  // what a failed reading held
      const std::string strings = part_of(relationships_, "sharedStrings");
      if (!strings.empty() && archive_->has(strings)) strings_ = read_xlsx_shared_strings(*archive_, strings, strings_held_);
      // Set only after the strings were read. If reading them throws, the next call starts over,
      // and the clear above keeps the failed attempt from being counted twice.
      strings_read_ = true;
    }
    // at() throws std::out_of_range for an index past the list, which is no DatabaseError; callers
    // must take the index from sheet_names().
    const XlsxSheetEntry& sheet = sheets_.at(index);
    std::string part;
    for (const XlsxRelationship& relationship : relationships_) {
      // The loop does not stop at a match, so if an id occurs twice the last one counts.
      if (relationship.id == sheet.relationship_id) part = relationship.target;
    }
    if (part.empty()) {
      throw DatabaseError("spreadsheet \"" + archive_->path() + "\": sheet \"" + sheet.name +
                          "\" has no part; the file is damaged");
    }
    SheetHandler handler(archive_->path(), part, sheet.name, formats_, strings_, sink, memory());
    parse_xml_part(*archive_, part, handler);
  }

 private:
  std::unique_ptr<ZipArchive> archive_;
  std::vector<XlsxRelationship> relationships_;
  std::vector<XlsxSheetEntry> sheets_;
  std::vector<NumberFormat> formats_;
  // Counts against the same memory() that each SheetHandler uses for its row, so the strings held
  // here leave less room for rows.
  HeldBytes strings_held_{memory()};
  SharedStrings strings_;
  bool strings_read_ = false;
};

}  // namespace

std::unique_ptr<Workbook> open_xlsx_workbook(std::unique_ptr<ZipArchive> archive) {
  return std::make_unique<XlsxWorkbook>(std::move(archive));
}

}  // namespace kelvane
