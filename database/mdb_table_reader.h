// Reads every row of one Access table through libmdb, with the values
// decoded as the SQL side holds them.
#pragma once

#include "mdb_include.h"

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

// Integers as integers, Single/Double/Currency/Decimal as reals, Yes/No as
// 0/1, dates as ISO text, Text and Memo as UTF-8 (NULL and empty text kept
// apart), Binary as its bytes, OLE objects as NULL. Throws DatabaseError
// naming the table and `path` when the table cannot be read whole.
void read_mdb_table(MdbHandle* mdb, const MdbTableRef& table, const std::string& path,
                    MdbRowSink& sink);

}  // namespace kelvane
