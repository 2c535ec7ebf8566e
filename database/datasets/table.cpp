// Opening a whole table through the connection's provider.
#include "table.h"

namespace kelvane {

// A failed open leaves the dataset closed, not showing older rows.
void Table::Open() {
  Close();
  set_rows(connection_.provider().read_table(table_name_));
}

}  // namespace kelvane
