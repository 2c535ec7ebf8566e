// The columns of a table as a provider reads them, each with the type the
// loaded table stores it as, in the database's own terms: whichever library
// read the file, what reaches the loader is the same.
#pragma once

#include <string>
#include <vector>

#include "row_set.h"

namespace kelvane {

// How SQLite stores a column's values: as whole numbers, real numbers, text
// or bytes kept as they are.
enum class ColumnType { kInteger, kReal, kText, kBytes };

struct TableColumn {
  std::string name;
  ColumnType type = ColumnType::kText;
};

// Receives a table's columns once, then its rows in stored order.
class TableRowSink {
 public:
  virtual ~TableRowSink() = default;
  virtual void begin(const std::vector<TableColumn>& columns) = 0;
  virtual void row(const std::vector<Value>& values) = 0;
};

}  // namespace kelvane
