// Reading a run's change rows once.
#include "run_rows.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <variant>

#include "dataset.h"
#include "run_selection.h"

namespace kelvane {

namespace {

// The rows of each name; a NULL name lists no rows, an empty one those of
// the empty text, as "where fname = ?" would find them.
void group_rows(const RowSet& table, RunSelection& selection, RunRows& run) {
  std::unordered_map<std::string, std::size_t> text_names;  // name text -> first file
  std::size_t null_name = SIZE_MAX;
  for (const std::vector<Value>& values : table.rows) {
    if (selection.table_has_run_column() && !selection.selects(values.at(4))) continue;
    const bool is_null = std::holds_alternative<std::monostate>(values.at(0));
    const std::string fname = Field("fname", values[0]).AsString();
    // Each distinct value (NULL and '' are two) is one name.
    std::size_t& known = is_null ? null_name : text_names.try_emplace(fname, SIZE_MAX).first->second;
    if (known == SIZE_MAX) {
      known = run.files.size();
      run.names.rows.push_back({values[0]});
      run.files.push_back({fname, {}, {}});
    }
    if (is_null) continue;
    run.files[known].rows.push_back({Field("line", values.at(1)).AsInteger(),
                                     Field("item", values.at(2)).AsInteger(),
                                     Field("cntnt", values.at(3)).AsString()});
  }
  // The empty name lists the rows of '' as well when a NULL came first.
  if (null_name != SIZE_MAX) {
    const auto empty = text_names.find("");
    if (empty != text_names.end()) run.files[null_name].rows = run.files[empty->second].rows;
  }
}

}  // namespace

std::string run_rows_query(const std::string& table_name, const std::optional<std::string>& run_column) {
  // The name goes in as the operator typed it, as in the name query.
  const std::string run = run_column ? ", \"" + *run_column + "\"" : "";
  return "select fname, line, item, cntnt" + run + " from " + table_name;
}

std::optional<std::string> table_run_column(Provider& provider, const std::string& table_name) {
  return run_column_of(provider.select("select * from " + table_name + " limit 0", {}).columns);
}

RunRows read_run_rows(Provider& provider, const std::string& table_name,
                      const std::optional<std::string>& run_id) {
  const std::optional<std::string> run_column = table_run_column(provider, table_name);
  RunSelection selection(table_name, run_column.has_value(), run_id);
  RunRows run;
  run.names.columns = {"fname"};
  group_rows(provider.select(run_rows_query(table_name, run_column), {}), selection, run);
  selection.finish();
  for (FileRows& file : run.files) {
    std::stable_sort(file.rows.begin(), file.rows.end(), [](const FileRow& a, const FileRow& b) {
      return a.line != b.line ? a.line < b.line : a.item < b.item;
    });
  }
  return run;
}

RowSet change_row_set(const FileRows& file) {
  RowSet set{{"line", "item", "cntnt"}, {}};
  set.rows.reserve(file.rows.size());
  for (const FileRow& row : file.rows)
    set.rows.push_back({std::int64_t{row.line}, std::int64_t{row.item}, row.cntnt});
  return set;
}

}  // namespace kelvane
