// The rows of an Access table as libmdb hands them out: where a table is,
// its columns with libmdb's type codes, and a receiver for its rows. Free
// of libmdb's headers, so the Access file can keep them out of its own.
#pragma once

#include <string>
#include <vector>

#include "row_set.h"

namespace kelvane {

struct MdbTableRef {
  std::string name;
  unsigned long definition_page = 0;
};

struct MdbColumnInfo {
  std::string name;
  int type = 0;  // libmdb's MDB_* column type
};

// Receives a table's columns once, then its rows in stored order.
class MdbRowSink {
 public:
  virtual ~MdbRowSink() = default;
  virtual void begin(const std::vector<MdbColumnInfo>& columns) = 0;
  virtual void row(const std::vector<Value>& values) = 0;
};

}  // namespace kelvane
