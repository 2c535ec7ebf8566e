// A cell in a column the run reads must hold what the parameter file is to
// get, exactly as the sheet shows it: a number is taken only in a format
// whose text is known (General, 0, 0.00, #,##0.00, 0.00E+00), never a date
// or a percentage read as its raw value, and a formula only with its stored
// result.
#include "sheet_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "change_columns.h"
#include "column_hint.h"
#include "database_errors.h"
#include "name_compare.h"
#include "trimmed_text.h"

namespace kelvane {
namespace {

// Receives a sheet's rows, takes the first as the column names, and passes each later row that
// holds a value to the table loader. read_header fills columns_, which row then uses to pick cells
// and value_of to choose how strictly each is read. Columns the run reads go through shown_text or
// whole_number, which refuse what has no known text; the others are read leniently. Problems are
// thrown as DatabaseError, those of a single cell through fail with its name. finish must come
// after the last row.
constexpr const char* kRunColumns[] = {"fname", "line",  "item",   "cntnt", "expect", "run",
                                       "op",    "param", "format", "key",   "section"};
constexpr const char* kPlainFormats = "General, 0, 0.00, #,##0.00 or 0.00E+00";
// Lives as long as the program, so format_of can return a reference to it for a cell without a
// format.
const NumberFormat kGeneral;

bool is_one_of(std::string_view name, const auto& names) {
  return std::any_of(std::begin(names), std::end(names), [&](const char* known) { return same_name(name, known); });
}

std::string lower_case(std::string text) {
  for (char& c : text) c = ascii_lower(c);
  return text;
}

const NumberFormat& format_of(const SheetCell& cell) { return cell.format ? *cell.format : kGeneral; }

// What a cell shows where nothing is checked: a header name, or a column
// the run does not read.
std::string lenient_text(const SheetCell& cell) {
  if (cell.kind != SheetCell::Kind::kNumber) return cell.text;
  const NumberFormat& format = format_of(cell);
  // A format of kind kOther is replaced by General, so a date-formatted number in an unread column
  // gives its raw value instead of stopping the load.
  return number_text(cell.number, format.kind == NumberFormat::Kind::kOther ? kGeneral : format);
}

}  // namespace

// The parameters are moved from first, so loader_ is built from the members sheet_ and file_.
// Members are initialised in the order the class declares them, so both must stay declared before
// loader_.
SheetTableLoader::SheetTableLoader(sqlite3* memory, std::string file, std::string sheet, SheetMemory& held)
    : file_(std::move(file)), sheet_(std::move(sheet)), held_(held), loader_(memory, sheet_, file_ + ": sheet \"" + sheet_ + "\"") {}

// Always throws. shown_text relies on this: its failing cases have no break or return after the
// call.
void SheetTableLoader::fail(std::uint64_t row, std::uint32_t column, const std::string& what) const {
  throw DatabaseError(file_ + ": " + cell_name(sheet_, row, column) + " " + what);
}

void SheetTableLoader::read_header(std::uint64_t row, const std::vector<SheetCell>& cells) {
  std::unordered_set<std::string> seen;
  std::vector<TableColumn> infos;
  for (const SheetCell& cell : cells) {
    // A column without a name holds nothing the run reads.
    const std::string name(trimmed(lenient_text(cell)));
    // Such a column gets no entry in columns_, so row never looks up its cells.
    if (name.empty()) continue;
    if (name.find('\0') != std::string::npos) fail(row, cell.column, "holds a NUL byte in a column name");
    // Compares lower-cased names, so "Line" and "line" count as the same column.
    if (!seen.insert(lower_case(name)).second) fail(row, cell.column, "names column \"" + name + "\" a second time");
    const bool whole = same_name(name, "line") || same_name(name, "item");
    // columns_ and infos grow together, so one index names the same column in both and in values_.
    // Cells come left to right, which leaves columns_ ascending by sheet column, as the search in
    // row needs.
    columns_.push_back({cell.column, name, is_one_of(name, kRunColumns), whole});
    infos.push_back({name, whole ? ColumnType::kInteger : ColumnType::kText});
  }
  std::vector<std::string> present;
  present.reserve(infos.size());
  for (const TableColumn& info : infos) present.push_back(info.name);
  if (const std::vector<std::string> absent = missing_change_columns(present); !absent.empty()) {
    std::string missing;
    for (const std::string& name : absent) missing += (missing.empty() ? "\"" : ", \"") + name + "\"";
    throw DatabaseError(file_ + ": sheet \"" + sheet_ + "\" row " + std::to_string(row) +
                        ", the first that holds anything, names the columns, and has no column " + missing +
                        closest_column_hint(absent, present) + "; " + std::string(kChangeColumnsNeeded) +
                        " (in any order)");
  }
  // The loader learns its columns only after the header has passed every check, and before
  // load_row can be called.
  loader_.begin(infos);
  values_.resize(columns_.size());
  header_read_ = true;
}

void SheetTableLoader::row(std::uint64_t row, const std::vector<SheetCell>& cells) {
  if (!header_read_) {
    read_header(row, cells);
    return;
  }
  bool any = false;
  // The values are copies of the cells, held beside them until stored.
  HeldBytes held(held_);
  // Moves only forward: columns_ and cells both ascend, so each search starts where the last one
  // ended.
  auto cell = cells.begin();
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    cell = std::lower_bound(cell, cells.end(), columns_[i].at,
                            [](const SheetCell& c, std::uint32_t at) { return c.column < at; });
    // lower_bound stops at the first cell at or after the wanted column. With cells in 2 and 5, a
    // search for 4 stops at 5, which means that 4 is empty.
    const bool present = cell != cells.end() && cell->column == columns_[i].at;
    // Counted before value_of makes the copy, so a text over the limit is refused before it is
    // duplicated.
    if (present && !held.add(cell->text.size())) fail(row, cell->column, held_.over_limit());
    values_[i] = present ? value_of(columns_[i], row, *cell) : Value();
    // An empty text still counts as a value. An absent cell, a blank in a whole-number column, or
    // a formula without result in an unread column does not.
    any |= !std::holds_alternative<std::monostate>(values_[i]);
  }
  // A row that holds nothing in the named columns is skipped, as an empty
  // one is.
  if (any) loader_.load_row(values_, "row " + std::to_string(row));
  // Drops this row's values before held goes out of scope and gives back their bytes.
  std::fill(values_.begin(), values_.end(), Value());
}

Value SheetTableLoader::value_of(const Column& column, std::uint64_t row, const SheetCell& cell) const {
  // Unread columns skip the format, error and NUL checks, and a missing formula result becomes an
  // empty value instead of an error.
  if (!column.read_by_run) return cell.kind == SheetCell::Kind::kNoResult ? Value() : Value(lenient_text(cell));
  if (column.whole_numbers) return whole_number(column, row, cell);
  std::string text = shown_text(column, row, cell);
  if (text.find('\0') != std::string::npos) fail(row, cell.column, "holds a NUL byte; a change table holds text without NUL bytes");
  return text;
}

std::string SheetTableLoader::shown_text(const Column& column, std::uint64_t row, const SheetCell& cell) const {
  switch (cell.kind) {
    case SheetCell::Kind::kText:
      return cell.text;
    case SheetCell::Kind::kNumber: {
      // Tested before the format, since number_text would write NaN or Infinity as a word in any
      // format.
      if (!std::isfinite(cell.number)) {
        fail(row, cell.column, "(column " + column.name + ") holds " + number_text(cell.number, kGeneral) +
                                   ", which is no number a parameter file can take; store a number");
      }
      const NumberFormat& format = format_of(cell);
      if (format.kind == NumberFormat::Kind::kOther) {
        fail(row, cell.column, "(column " + column.name + ") is a number in the format \"" + format.code +
                                   "\", whose text a change table cannot take as shown; store it as text, or give it "
                                   "a plain number format (" + kPlainFormats + ")");
      }
      return number_text(cell.number, format);
    }
    case SheetCell::Kind::kDate:
      fail(row, cell.column, "(column " + column.name + ") is a date or time (" + cell.text +
                                 "); store it as text, or give it a plain number format (" + kPlainFormats + ")");
    case SheetCell::Kind::kBoolean:
      fail(row, cell.column, "(column " + column.name + ") holds the truth value " + cell.text +
                                 "; store it as text");
    case SheetCell::Kind::kError:
      fail(row, cell.column, "(column " + column.name + ") holds the error " + cell.text +
                                 "; correct the formula, or store a value");
    case SheetCell::Kind::kNoResult:
      break;
  }
  fail(row, cell.column, "(column " + column.name +
                             ") holds a formula whose result the file does not store (files written by some programs "
                             "hold none); open and save the workbook in a spreadsheet program, or store the value");
}

Value SheetTableLoader::whole_number(const Column& column, std::uint64_t row, const SheetCell& cell) const {
  if (cell.kind == SheetCell::Kind::kNumber) {
    // shown_text is called only for its error: in both cases it throws, so no NaN or infinity
    // reaches the comparison and cast below.
    if (format_of(cell).kind == NumberFormat::Kind::kOther || !std::isfinite(cell.number)) shown_text(column, row, cell);
    // Judges the stored number, not the shown one: 12.5 in the format "0" shows 13 but is refused.
    if (cell.number != std::floor(cell.number) || std::fabs(cell.number) > 2147483647.0) {
      fail(row, cell.column, "(column " + column.name + ") holds " + number_text(cell.number, kGeneral) +
                                 ", not a whole number of at most 2147483647");
    }
    return static_cast<std::int64_t>(cell.number);
  }
  // The other kinds end here too: shown_text returns for text and throws for dates, truth values,
  // errors and missing results.
  const std::string digits(trimmed(shown_text(column, row, cell)));
  // Blank text counts as an absent cell, not as an error.
  if (digits.empty()) return std::monostate{};
  // from_chars accepts a minus but no plus, so one leading plus is taken off first.
  const std::string_view unsigned_part = std::string_view(digits).substr(digits.starts_with('+') ? 1 : 0);
  std::int32_t number = 0;
  const char* end = unsigned_part.data() + unsigned_part.size();
  const auto result = std::from_chars(unsigned_part.data(), end, number);
  // Stopping before the end refuses "12a" and "1.0". The last test refuses "+-5", which would read
  // as -5 once its plus is gone.
  if (result.ec != std::errc() || result.ptr != end || (digits.starts_with('+') && unsigned_part.starts_with('-'))) {
    fail(row, cell.column, "(column " + column.name + ") holds \"" + cell.text +
                               "\", not a whole number of at most 2147483647");
  }
  return static_cast<std::int64_t>(number);
}

void SheetTableLoader::finish() {
  // loader_.begin runs only in read_header, so without a header row the loader was never started
  // and must not be finished.
  if (!header_read_) {
    throw DatabaseError(file_ + ": sheet \"" + sheet_ +
                        "\" is empty; " + std::string(kChangeColumnsNeeded) +
                        ", named in its first row that holds anything");
  }
  loader_.finish();
}

}  // namespace kelvane
