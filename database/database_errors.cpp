// The messages of the database errors that say what the database has.
#include "database_errors.h"

#include <algorithm>

#include "name_compare.h"

namespace kelvane {
namespace {

// Builds the message texts for a table or column that is not found. The table text tells a missing
// list from an empty one: without a list nothing is added, while an empty list says that the
// database has no tables.
constexpr std::size_t kTablesListed = 10;

// The list is taken by value because it is sorted here. Sorting comes before the cut, so the names
// shown are the first ones by name, ignoring ASCII case. With 12 tables, ten are named and " and 2
// more" follows.
std::string table_list_text(std::vector<TableListing> tables) {
  if (tables.empty()) return "; it has no tables";
  std::sort(tables.begin(), tables.end(), [](const TableListing& a, const TableListing& b) {
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](char x, char y) { return ascii_lower(x) < ascii_lower(y); });
  });
  std::string text = tables.size() == 1 ? "; its table is " : "; its tables are ";
  const std::size_t shown = std::min(tables.size(), kTablesListed);
  text += quoted_listing({tables.begin(), tables.begin() + static_cast<std::ptrdiff_t>(shown)});
  if (tables.size() > kTablesListed) text += " and " + std::to_string(tables.size() - kTablesListed) + " more";
  return text;
}

std::string table_not_found_text(const std::string& table, const std::string& database,
                                 const std::optional<std::vector<TableListing>>& tables) {
  std::string text = "table \"" + table + "\" not found in \"" + database + "\"";
  if (tables) text += table_list_text(*tables);
  return text;
}

}  // namespace

TableNotFoundError::TableNotFoundError(const std::string& table, const std::string& database,
                                       const std::optional<std::vector<TableListing>>& tables)
    : DatabaseError(table_not_found_text(table, database, tables), database, table),
      lists_tables_(tables.has_value()) {}

// The base class is initialized first, so the message is built before `column` is moved into the
// member.
ColumnNotFoundError::ColumnNotFoundError(std::string column, const std::string& database)
    : DatabaseError("column \"" + column + "\" not found in \"" + database + "\"", database),
      column_(std::move(column)) {}

}  // namespace kelvane
