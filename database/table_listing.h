// A table as a database lists it: its name and, for a table that lives
// elsewhere (a linked Access table), a note that says so.
#pragma once

#include <string>
#include <vector>

namespace kelvane {

struct TableListing {
  std::string name;  // as stored: what CL= names
  std::string note;  // empty, or "link to store.mdb", "ODBC link"
};

// `cdypflan (link to store.mdb)`; a plain table is its name.
std::string listed_name(const TableListing& table);

// `"local_plan", "cdypflan" (link to store.mdb)`: each name quoted, in the
// order given.
std::string quoted_listing(const std::vector<TableListing>& tables);

}  // namespace kelvane
