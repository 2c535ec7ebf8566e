// A change table kept in a sheet: the first row that holds anything names
// the columns, and each later row that holds anything is a change row,
// stored as a table of an in-memory SQLite database, as a CSV file's is.
#pragma once

#include <sqlite3.h>

#include <string>

#include "memory_table_loader.h"
#include "sheet_cells.h"
#include "sheet_memory.h"

namespace kelvane {

// The columns a run reads (fname, line, item, cntnt and the optional ones)
// take a cell only as the sheet shows it, and refuse the others naming the
// cell; `line` and `item` hold whole numbers. Other columns are kept as
// text, as near to what the sheet shows as their cells allow.
class SheetTableLoader : public SheetRowSink {
 public:
  // `file` and `sheet` start every message; a row's values are held
  // against `held` while they are stored.
  SheetTableLoader(sqlite3* memory, std::string file, std::string sheet, SheetMemory& held);

  void row(std::uint64_t row, const std::vector<SheetCell>& cells) override;
  // Throws DatabaseError when the sheet holds nothing at all.
  void finish();

 private:
  struct Column {
    std::uint32_t at = 0;     // the sheet's column, from 1
    std::string name;
    bool read_by_run = false;
    bool whole_numbers = false;  // line, item
  };

  void read_header(std::uint64_t row, const std::vector<SheetCell>& cells);
  Value value_of(const Column& column, std::uint64_t row, const SheetCell& cell) const;
  Value whole_number(const Column& column, std::uint64_t row, const SheetCell& cell) const;
  std::string shown_text(const Column& column, std::uint64_t row, const SheetCell& cell) const;
  [[noreturn]] void fail(std::uint64_t row, std::uint32_t column, const std::string& what) const;

  std::string file_;
  std::string sheet_;
  SheetMemory& held_;
  MemoryTableLoader loader_;
  std::vector<Column> columns_;
  std::vector<Value> values_;
  bool header_read_ = false;
};

}  // namespace kelvane
