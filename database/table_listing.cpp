// How a table list reads in messages and in the window's table box.
#include "table_listing.h"

namespace kelvane {

std::string listed_name(const TableListing& table) {
  return table.note.empty() ? table.name : table.name + " (" + table.note + ")";
}

std::string quoted_listing(const std::vector<TableListing>& tables) {
  std::string text;
  for (const TableListing& table : tables) {
    if (!text.empty()) text += ", ";
    text += "\"" + table.name + "\"";
    if (!table.note.empty()) text += " (" + table.note + ")";
  }
  return text;
}

}  // namespace kelvane
