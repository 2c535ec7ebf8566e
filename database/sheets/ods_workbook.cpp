// A row or cell that repeats (table:number-rows-repeated, -columns-repeated)
// is counted, not copied, while it is empty: files end their sheets with a
// million empty rows. A repeated row or cell that holds something is handed
// on each time, within the sheet's bounds.
#include "ods_workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "database_errors.h"
#include "ods_names.h"
#include "ods_styles.h"

namespace kelvane {
namespace {

// Opening parses styles.xml, when there is one, and then content.xml for the sheet names and its
// own styles, so the style tables are full before a sheet is read. Reading a sheet parses
// content.xml again: SheetHandler skips to the table at the wanted position, gathers a row's cells
// and hands them to the sink when the row closes. A sheet is found by its position among the outer
// tables, so ListHandler and SheetHandler must count those alike.
constexpr std::size_t kMostCellBytes = std::size_t{32} << 20;
// Limits what a single text:s element can add, as its count comes from the file.
constexpr std::size_t kMostSpaces = 1024;

// A missing, unreadable or zero count means 1. One too large for 64 bits becomes one more than the
// rows a sheet may have, so a filled row with it is refused and not taken as a single row.
std::uint64_t count_attribute(const char** attributes, std::string_view space, std::string_view local) {
  const char* value = xml_attribute(attributes, ods::qualified(space, local));
  if (!value) return 1;
  std::uint64_t count = 0;
  const std::string_view digits(value);
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  if (result.ec == std::errc::result_out_of_range) return kMostSheetRows + 1;
  return result.ec == std::errc() && count > 0 ? count : 1;
}

const char* attribute(const char** attributes, std::string_view space, std::string_view local) {
  return xml_attribute(attributes, ods::qualified(space, local));
}

// The sheet names and content.xml's automatic styles, in one pass.
class ListHandler : public XmlHandler {
 public:
  ListHandler(OdsStyles& styles, ZipArchive& archive, const std::string& part) : styles_(styles, archive, part) {}

  // Styles are passed on only outside tables. The depth is raised before that test, so the table's
  // own start tag is held back; end() lowers it first, so the closing tag does reach the style
  // handler, which ignores it when no data style is open.
  void start(std::string_view name, const char** attributes) override {
    if (ods::is(name, ods::kTable, "table")) {
      if (table_depth_++ == 0) {
        const char* sheet = attribute(attributes, ods::kTable, "name");
        // A table without a name is called after its position, so the third becomes "Sheet3".
        // Nested tables get no entry.
        names.push_back(sheet ? sheet : "Sheet" + std::to_string(names.size() + 1));
      }
    }
    if (table_depth_ == 0) styles_.start(name, attributes);
  }
  void end(std::string_view name) override {
    if (ods::is(name, ods::kTable, "table")) --table_depth_;
    if (table_depth_ == 0) styles_.end(name);
  }
  void text(std::string_view chars) override {
    if (table_depth_ == 0) styles_.text(chars);
  }

  std::vector<std::string> names;

 private:
  OdsStyleHandler styles_;
  int table_depth_ = 0;
};

// Holds what the start tag says until the end tag, because the text that may decide the cell's
// content comes in between.
struct CellStart {
  std::uint64_t repeat = 1;
  std::string style;
  std::string value_type;
  std::string value;        // office:value, date-value, time-value or boolean-value
  std::string string_value; // office:string-value, when given
  bool has_string_value = false;
  bool has_formula = false;
  bool is_error = false;
};

// Sees the whole part but acts only inside the chosen outer table. `row_` and `column_` count what
// is already finished, so the current position is one more than each.
class SheetHandler : public XmlHandler {
 public:
  SheetHandler(const std::string& file, const std::string& sheet, std::size_t index, const OdsStyles& styles,
               SheetRowSink& sink, SheetMemory& memory)
      : file_(file), sheet_(sheet), index_(index), styles_(styles), sink_(sink), row_held_(memory) {}

  void start(std::string_view name, const char** attributes) override {
    if (ods::is(name, ods::kTable, "table")) {
      // Only outer tables are counted, from 0, which matches the order of the names that
      // ListHandler collected.
      if (table_depth_++ == 0) active_ = tables_seen_++ == index_;
      return;
    }
    // Leaves out what lies in a table nested in a cell, whose rows and cells would otherwise be
    // taken for the sheet's own.
    if (!active_ || table_depth_ != 1) return;
    // Elements that match no branch, such as groups around rows, are passed over, but the rows
    // inside them still arrive here.
    if (in_cell_) {
      start_in_cell(name, attributes);
    } else if (ods::is(name, ods::kTable, "table-column")) {
      add_column_styles(attributes);
    } else if (ods::is(name, ods::kTable, "table-row")) {
      start_row(attributes);
    } else if (ods::is(name, ods::kTable, "table-cell") || ods::is(name, ods::kTable, "covered-table-cell")) {
      start_cell(attributes);
    }
  }

  void end(std::string_view name) override {
    if (ods::is(name, ods::kTable, "table")) {
      if (--table_depth_ == 0) active_ = false;
      return;
    }
    if (!active_ || table_depth_ != 1) return;
    if (in_cell_ && (ods::is(name, ods::kTable, "table-cell") || ods::is(name, ods::kTable, "covered-table-cell"))) {
      end_cell();
    } else if (in_cell_) {
      end_in_cell(name);
    } else if (ods::is(name, ods::kTable, "table-row")) {
      end_row();
    }
  }

  // Text outside a paragraph, such as the white space between elements, and the text of
  // annotations do not belong to the cell.
  void text(std::string_view chars) override {
    if (in_cell_ && paragraph_depth_ > 0 && annotation_depth_ == 0) append(chars);
  }

 private:
  // `column_` can stand past the last column after a long empty repeat, so it is limited before
  // the cell is named.
  [[noreturn]] void fail(const std::string& why) const {
    throw DatabaseError("spreadsheet \"" + file_ + "\", part content.xml: " +
                        cell_name(sheet_, row_ + 1, static_cast<std::uint32_t>(std::min<std::uint64_t>(column_ + 1, kMostSheetColumns))) +
                        " " + why);
  }

  void append(std::string_view chars) {
    if (text_.size() + chars.size() > kMostCellBytes) fail("holds more than " + std::to_string(kMostCellBytes >> 20) + " MiB of text");
    text_ += chars;
  }

  // column_styles_[c] is the default style of column c, counted from 0: a repeat of 3 followed by
  // a single column fills 0 to 2 and then 3. Once the list has reached the sheet's width, nothing
  // more is added.
  void add_column_styles(const char** attributes) {
    const std::uint64_t repeat = count_attribute(attributes, ods::kTable, "number-columns-repeated");
    const char* style = attribute(attributes, ods::kTable, "default-cell-style-name");
    const std::uint64_t first = column_styles_.size();
    const std::uint64_t last = std::min<std::uint64_t>(first + repeat, kMostSheetColumns);
    if (last > first) column_styles_.resize(last, style ? style : "");
  }

  void start_row(const char** attributes) {
    row_repeat_ = count_attribute(attributes, ods::kTable, "number-rows-repeated");
    const char* style = attribute(attributes, ods::kTable, "default-cell-style-name");
    row_style_ = style ? style : "";
    column_ = 0;
    cells_.clear();
    row_held_.clear();
  }

  void start_cell(const char** attributes) {
    cell_ = CellStart{};
    cell_.repeat = count_attribute(attributes, ods::kTable, "number-columns-repeated");
    if (const char* style = attribute(attributes, ods::kTable, "style-name")) cell_.style = style;
    if (const char* type = attribute(attributes, ods::kOffice, "value-type")) cell_.value_type = type;
    // When several of these are present, the last in this order wins.
    for (const char* local : {"value", "date-value", "time-value", "boolean-value"}) {
      if (const char* value = attribute(attributes, ods::kOffice, local)) cell_.value = value;
    }
    if (const char* text = attribute(attributes, ods::kOffice, "string-value")) {
      cell_.string_value = text;
      cell_.has_string_value = true;
    }
    cell_.has_formula = attribute(attributes, ods::kTable, "formula") != nullptr;
    const char* calc_type = attribute(attributes, ods::kCalcExt, "value-type");
    cell_.is_error = calc_type && std::string_view(calc_type) == "error";
    text_.clear();
    paragraphs_ = 0;
    in_cell_ = true;
  }

  // Annotations are counted first, so that paragraphs inside a cell's comment are skipped. A line
  // break goes before each outer paragraph but the first: "a", an empty one and "b" give "a\n\nb".
  void start_in_cell(std::string_view name, const char** attributes) {
    if (ods::is(name, ods::kOffice, "annotation")) ++annotation_depth_;
    if (annotation_depth_ > 0) return;
    if (ods::is(name, ods::kText, "p") || ods::is(name, ods::kText, "h")) {
      if (paragraph_depth_++ == 0 && paragraphs_++ > 0) append("\n");
    } else if (paragraph_depth_ > 0 && ods::is(name, ods::kText, "s")) {
      append(std::string(std::min<std::uint64_t>(count_attribute(attributes, ods::kText, "c"), kMostSpaces), ' '));
    } else if (paragraph_depth_ > 0 && ods::is(name, ods::kText, "tab")) {
      append("\t");
    } else if (paragraph_depth_ > 0 && ods::is(name, ods::kText, "line-break")) {
      append("\n");
    }
  }

  void end_in_cell(std::string_view name) {
    if (ods::is(name, ods::kOffice, "annotation")) {
      --annotation_depth_;
    } else if (annotation_depth_ == 0 && (ods::is(name, ods::kText, "p") || ods::is(name, ods::kText, "h"))) {
      --paragraph_depth_;
    }
  }

  // The cell's style comes before the row's, and the row's before the column's. The first one that
  // is named decides, even if it leads to no format; the next is not tried then.
  const NumberFormat* format_at(std::uint64_t column) const {
    if (!cell_.style.empty()) return styles_.format_of(cell_.style);
    if (!row_style_.empty()) return styles_.format_of(row_style_);
    return column < column_styles_.size() ? styles_.format_of(column_styles_[column]) : nullptr;
  }

  // False for a cell that holds nothing.
  bool make_cell(SheetCell& cell) {
    // Only empty text without a formula result to report counts as holding nothing. A formula
    // without a type is kept as having no result, and text without a type is kept as text.
    const std::string& type = cell_.value_type;
    if (cell_.is_error) {
      cell.kind = SheetCell::Kind::kError;
      cell.text = text_;
    } else if (type.empty()) {
      if (cell_.has_formula) {
        cell.kind = SheetCell::Kind::kNoResult;
        return true;
      }
      cell.text = text_;
      return !cell.text.empty();
    } else if (type == "string") {
      // string-value wins over the paragraphs even when it is empty, and the cell is then dropped.
      cell.text = cell_.has_string_value ? cell_.string_value : text_;
      return !cell.text.empty();
    } else if (type == "boolean") {
      cell.kind = SheetCell::Kind::kBoolean;
      cell.text = cell_.value == "true" || cell_.value == "1" ? "TRUE" : "FALSE";
    } else if (type == "date" || type == "time") {
      cell.kind = SheetCell::Kind::kDate;
      cell.text = cell_.value;
    } else {
      return make_number(cell);
    }
    return true;
  }

  // Takes the value types that make_cell has no branch for, not just "float". Without a value, a
  // formula cell is kept as having no result, while a plain cell is an error.
  bool make_number(SheetCell& cell) {
    const std::string& type = cell_.value_type;
    if (cell_.value.empty()) {
      if (!cell_.has_formula) fail("is a " + type + " cell without a value; the file is damaged");
      cell.kind = SheetCell::Kind::kNoResult;
      return true;
    }
    cell.kind = SheetCell::Kind::kNumber;
    const std::string& value = cell_.value;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), cell.number);
    // from_chars stops at the first character it cannot use, so "12abc" is caught only by
    // comparing the end pointer. It also accepts "inf" and "nan", which the last test refuses.
    if (result.ec != std::errc() || result.ptr != value.data() + value.size() || !std::isfinite(cell.number)) {
      fail("holds \"" + value.substr(0, 40) + "\" as a number, which is not one");
    }
    if (type == "float") {
      cell.format = format_at(column_);
    } else {
      // Percentages and currencies show something else than their value.
      cell.format = &type_formats_.try_emplace(type, NumberFormat{NumberFormat::Kind::kOther, 0, 2, true, type})
                         .first->second;
    }
    return true;
  }

  void end_cell() {
    in_cell_ = false;
    paragraph_depth_ = 0;
    annotation_depth_ = 0;
    SheetCell cell;
    // Must come before `column_` moves on, since the column's default style is looked up, and
    // errors are placed, by the current column.
    const bool holds = make_cell(cell);
    const std::uint64_t repeat = cell_.repeat;
    if (holds) {
      if (column_ + repeat > kMostSheetColumns) fail("lies past the last column a sheet may have");
      // Each repeat is a copy: held before it is made.
      if (!row_held_.add((cell.text.size() + sizeof(SheetCell)) * repeat)) fail(row_held_.memory().over_limit());
      for (std::uint64_t i = 0; i < repeat; ++i) {
        // Sinks count columns from 1: with 2 columns done, a repeat of 3 gives columns 3, 4 and 5,
        // and `column_` ends at 5.
        cell.column = static_cast<std::uint32_t>(column_ + i + 1);
        cells_.push_back(cell);
      }
    }
    // Empty cells may run past the last column without an error. Stopping one past the limit is
    // enough for a later cell with content to be refused.
    column_ = std::min<std::uint64_t>(column_ + repeat, kMostSheetColumns + 1);
  }

  // Empty rows only move the count, so the sink sees them as a gap in the row numbers. A row with
  // content is handed on once for each repeat: after 4 rows, a repeat of 3 gives rows 5, 6 and 7
  // with the same cells.
  void end_row() {
    if (cells_.empty()) {
      row_ = std::min<std::uint64_t>(row_ + row_repeat_, kMostSheetRows + 1);
      return;
    }
    if (row_ + row_repeat_ > kMostSheetRows) {
      // The error concerns the whole row, so it is placed at the first column, not where the last
      // cell ended.
      column_ = 0;
      fail("lies past the last row a sheet may have");
    }
    for (std::uint64_t i = 0; i < row_repeat_; ++i) sink_.row(++row_, cells_);
    cells_.clear();
    row_held_.clear();
  }

  const std::string& file_;
  const std::string& sheet_;
  std::size_t index_;
  const OdsStyles& styles_;
  SheetRowSink& sink_;
  // Counts the bytes of the current row's cells against the shared memory limit; it is cleared
  // together with `cells_`.
  HeldBytes row_held_;
  int table_depth_ = 0;
  std::size_t tables_seen_ = 0;
  bool active_ = false;
  std::vector<std::string> column_styles_;
  std::string row_style_;
  std::uint64_t row_ = 0;
  std::uint64_t row_repeat_ = 1;
  std::uint64_t column_ = 0;
  std::vector<SheetCell> cells_;
  CellStart cell_;
  bool in_cell_ = false;
  std::string text_;
  int paragraphs_ = 0;
  int paragraph_depth_ = 0;
  int annotation_depth_ = 0;
  // Cells point at these formats. A std::map keeps its entries in place as types are added, but
  // they end with this handler, so a format must not be used after that.
  std::map<std::string, NumberFormat> type_formats_;  // by value type: "percentage", "currency"
};

class OdsWorkbook : public Workbook {
 public:
  // The base class is initialised before the members, so the limits are read while `archive` still
  // owns the object that archive_ then takes over.
  explicit OdsWorkbook(std::unique_ptr<ZipArchive> archive)
      : Workbook(archive->limits().most_bytes), archive_(std::move(archive)) {
    if (archive_->has("styles.xml")) {
      OdsStyleHandler handler(styles_, *archive_, kStylesPart);
      parse_xml_part(*archive_, kStylesPart, handler);
    }
    // Comes after styles.xml, so a style of the same name in content.xml replaces the one there.
    ListHandler list(styles_, *archive_, kContentPart);
    parse_xml_part(*archive_, kContentPart, list);
    names_ = std::move(list.names);
  }

  std::vector<std::string> sheet_names() const override { return names_; }

  // An index past the last sheet throws std::out_of_range from at(). Each call parses content.xml
  // anew, so sheets can be read in any order and more than once.
  void read_sheet(std::size_t index, SheetRowSink& sink) override {
    SheetHandler handler(archive_->path(), names_.at(index), index, styles_, sink, memory());
    parse_xml_part(*archive_, kContentPart, handler);
  }

 private:
  // These are std::string objects and not literals because OdsStyleHandler keeps a reference to
  // the part's name; a temporary made from a literal would be gone before the parse.
  static inline const std::string kStylesPart = "styles.xml";
  static inline const std::string kContentPart = "content.xml";

  std::unique_ptr<ZipArchive> archive_;
  OdsStyles styles_;
  std::vector<std::string> names_;
};

}  // namespace

std::unique_ptr<Workbook> open_ods_workbook(std::unique_ptr<ZipArchive> archive) {
  return std::make_unique<OdsWorkbook>(std::move(archive));
}

}  // namespace kelvane
