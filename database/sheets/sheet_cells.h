// A spreadsheet's cells as the workbook readers hand them on, whatever the
// file's kind: one row at a time, with what each cell holds and how its
// number is shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sheet_number_format.h"

namespace kelvane {

// The largest sheet the readers take: Excel's own grid.
constexpr std::uint64_t kMostSheetRows = 1048576;
constexpr std::uint32_t kMostSheetColumns = 16384;

struct SheetCell {
  enum class Kind {
    kText,      // `text`: a text cell, or a formula's text result
    kNumber,    // `number`, shown through `format`
    kBoolean,   // `text` "TRUE" or "FALSE"
    kError,     // `text` "#N/A", "#DIV/0!"...
    kDate,      // a date or time value; `text` as the file stores it
    kNoResult,  // a formula whose result the file does not hold
  };
  std::uint32_t column = 0;  // counted from 1
  Kind kind = Kind::kText;
  std::string text;
  double number = 0;
  const NumberFormat* format = nullptr;  // kNumber; owned by the reader
};

// Receives a sheet's rows that hold anything, in the file's order, each with
// its cells that hold anything, left to right.
class SheetRowSink {
 public:
  virtual ~SheetRowSink() = default;
  // `row` is counted from 1.
  virtual void row(std::uint64_t row, const std::vector<SheetCell>& cells) = 0;
};

// "cdypflan!D4", "'my plan'!D4": a cell as the spreadsheet programs name it.
std::string cell_name(std::string_view sheet, std::uint64_t row, std::uint32_t column);

// "D": a column's letters.
std::string column_letters(std::uint32_t column);

}  // namespace kelvane
