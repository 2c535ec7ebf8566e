// Choosing and opening the provider a connection string asks for.
#include "provider.h"

#include <algorithm>
#include <optional>

#include "access_provider.h"
#include "connection_string.h"
#include "csv_provider.h"
#include "database_errors.h"
#include "database_file_kind.h"
#include "name_compare.h"
#include "spreadsheet_provider.h"
#include "sqlite_provider.h"
#include "table_listing_provider.h"

namespace kelvane {
namespace {

// Opens a data source in two stages: the connection string is parsed and checked first, then the
// file's name or content decides which reader is used. The accepted provider names only gate the
// request, so a SQLite file or a spreadsheet opens under either of them. Each reader is passed
// through with_table_list before it is returned. The other methods are defaults built on select
// and table_list.
constexpr std::string_view kAcceptedProviders[] = {"Microsoft.Jet.OLEDB.4.0", "Microsoft.ACE.OLEDB.12.0"};

std::optional<std::string> property(const std::vector<ConnectionProperty>& properties,
                                    std::string_view keyword) {
  // A later property of the same name overrides an earlier one.
  const auto found = std::find_if(properties.rbegin(), properties.rend(),
                                  [&](const ConnectionProperty& p) { return same_name(p.keyword, keyword); });
  // An absent property gives nullopt, while one present with an empty value gives an empty string;
  // only the first triggers the "names no" errors.
  if (found == properties.rend()) return std::nullopt;
  return found->value;
}

void check_provider(const std::optional<std::string>& provider) {
  if (!provider) throw DatabaseError("the connection string names no Provider");
  const bool accepted = std::any_of(std::begin(kAcceptedProviders), std::end(kAcceptedProviders),
                                    [&](std::string_view name) { return same_name(name, *provider); });
  if (!accepted) throw DatabaseError("unknown provider \"" + *provider + "\"");
}

// The string always puts one blank after the path, and Windows file names
// cannot end in blanks, so trailing blanks are never part of the name.
std::string without_trailing_blanks(std::string text) {
  // For "a.mdb  " the last other character is at 4, so erasing starts at 5. Text made of blanks
  // alone becomes empty.
  const std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

}  // namespace

std::unique_ptr<Provider> Provider::open(FileSystem& files, std::string_view connection_string) {
  const std::vector<ConnectionProperty> properties = parse_connection_string(connection_string);
  check_provider(property(properties, "Provider"));
  const std::optional<std::string> data_source = property(properties, "Data Source");
  if (!data_source) throw DatabaseError("the connection string names no Data Source");
  const std::string path = without_trailing_blanks(*data_source);
  // Tested before the head is read, since a CSV file is told by its name alone.
  if (const std::optional<char> delimiter = csv_delimiter_of(path)) {
    return with_table_list(open_csv_provider(files, path, *delimiter));
  }
  const DatabaseHead head = read_database_head(files, path);
  switch (head.kind) {
    case DatabaseKind::kSqlite:
      return with_table_list(open_sqlite_provider(files, path, head));
    case DatabaseKind::kZipWorkbook:
    case DatabaseKind::kXls:
      return with_table_list(open_spreadsheet_provider(files, path, head.kind));
    case DatabaseKind::kAccess:
      break;
  }
  return with_table_list(open_access_provider(files, path, head));
}

std::vector<std::string> Provider::select_each(std::string_view sql, const std::vector<std::string>& text_params,
                                              const RowSink& sink) {
  // This default holds the whole result before the sink sees its first row; a provider that can
  // step through rows must override it to save that memory.
  RowSet result = select(sql, text_params);
  for (std::vector<Value>& row : result.rows) sink(row);
  // A member of a local variable is not moved implicitly on return, hence the explicit move.
  return std::move(result.columns);
}

std::vector<std::string> Provider::table_names() {
  std::vector<std::string> names;
  for (TableListing& table : table_list()) names.push_back(std::move(table.name));
  return names;
}

}  // namespace kelvane
