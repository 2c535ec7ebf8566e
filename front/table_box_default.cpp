// The table box's default for CSV files and workbooks of one sheet.
#include "table_box_default.h"

#include <algorithm>
#include <cctype>

#include "csv_provider.h"
#include "design_values.h"
#include "spreadsheet_provider.h"
#include "file_system.h"

namespace kelvane {
namespace {

// The box's text goes into the run's queries as it stands: a name that is
// not a plain SQL name needs the brackets a user would type.
std::string as_typed_in_the_box(const std::string& name) {
  const bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name.front())) &&
                     std::all_of(name.begin(), name.end(), [](char c) {
                       return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                     });
  return plain ? name : "[" + name + "]";
}

}  // namespace

std::optional<std::string> table_box_for_database(const std::string& db_name, const std::string& database_box_text,
                                                  const std::string& table_box_text) {
  const std::string& path = db_name == "?" ? database_box_text : db_name;
  if (!table_box_text.empty() && table_box_text != kDesignTableBox) return std::nullopt;
  if (csv_delimiter_of(path)) return as_typed_in_the_box(csv_table_name(path));
  if (const std::optional<std::string> sheet = only_sheet_of(system_files(), path)) {
    return as_typed_in_the_box(*sheet);
  }
  return std::nullopt;
}

}  // namespace kelvane
