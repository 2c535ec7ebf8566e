// Reads every row of one Access table through libmdb, with the values
// decoded as the SQL side holds them.
#pragma once

#include <string>

#include "mdb_include.h"
#include "mdb_rows.h"
#include "table_column.h"

namespace kelvane {

// Integers as integers, Single/Double/Currency/Decimal as reals, Yes/No as
// 0/1, dates as ISO text, Text and Memo as UTF-8 (NULL and empty text kept
// apart), Binary as its bytes, OLE objects as NULL; each column typed as
// the loaded table stores it. Throws DatabaseError
// naming the table and `path` when the table cannot be read whole.
void read_mdb_table(MdbHandle* mdb, const MdbTableRef& table, const std::string& path,
                    TableRowSink& sink);

}  // namespace kelvane
