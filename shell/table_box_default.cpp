// The table box's default for CSV files.
#include "table_box_default.h"

#include "csv_provider.h"
#include "design_values.h"

namespace kelvane {

// Suggests a table name taken from a CSV path, and none for other databases. A table box that
// holds neither nothing nor its design text keeps what it has.
std::optional<std::string> table_box_for_database(const std::string& db_name, const std::string& database_box_text,
                                                  const std::string& table_box_text) {
  const std::string& path = db_name == "?" ? database_box_text : db_name;
  if (!csv_delimiter_of(path)) return std::nullopt;
  if (!table_box_text.empty() && table_box_text != kDesignTableBox) return std::nullopt;
  return csv_table_name(path);
}

}  // namespace kelvane
