// Reads every row of one Access table through libmdb, with the values
// decoded as the SQL side holds them.
#pragma once

#include <string>

#include "mdb_rows.h"
#include "mdb_include.h"

namespace kelvane {

// Integers as integers, Single/Double/Currency/Decimal as reals, Yes/No as
// 0/1, dates as ISO text, Text and Memo as UTF-8 (NULL and empty text kept
// apart), Binary as its bytes, OLE objects as NULL. Throws DatabaseError
// naming the table and `path` when the table cannot be read whole.
void read_mdb_table(MdbHandle* mdb, const MdbTableRef& table, const std::string& path,
                    MdbRowSink& sink);

}  // namespace kelvane
