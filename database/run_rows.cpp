// Reading a run's change rows once.
#include "run_rows.h"

#include <unordered_map>
#include <variant>

#include "dataset.h"

namespace kelvane {

std::string run_rows_query(const std::string& table_name) {
  // The name goes in as the operator typed it, as in the name query. One
  // sort for the whole table replaces the per-file "order by".
  return "select fname, line, item, cntnt from " + table_name + " order by line, item";
}

std::vector<FileRows> read_run_rows(Provider& provider, const std::string& table_name,
                                    const std::vector<std::string>& file_names) {
  std::vector<FileRows> files(file_names.size());
  std::unordered_map<std::string, std::vector<std::size_t>> positions;
  for (std::size_t i = 0; i < file_names.size(); ++i) {
    files[i].fname = file_names[i];
    positions[file_names[i]].push_back(i);
  }
  const RowSet table = provider.select(run_rows_query(table_name), {});
  for (const std::vector<Value>& values : table.rows) {
    if (std::holds_alternative<std::monostate>(values.at(0))) continue;
    const auto found = positions.find(Field("fname", values[0]).AsString());
    if (found == positions.end()) continue;
    const ChangeRow row{Field("line", values.at(1)).AsInteger(),
                        Field("item", values.at(2)).AsInteger(),
                        Field("cntnt", values.at(3)).AsString()};
    // A name the name query lists twice (NULL and empty text) gets its rows twice, as before.
    for (const std::size_t i : found->second) files[i].rows.push_back(row);
  }
  return files;
}

RowSet change_row_set(const FileRows& file) {
  RowSet set{{"line", "item", "cntnt"}, {}};
  set.rows.reserve(file.rows.size());
  for (const ChangeRow& row : file.rows)
    set.rows.push_back({std::int64_t{row.line}, std::int64_t{row.item}, row.cntnt});
  return set;
}

}  // namespace kelvane
