// Reading a run's change rows once.
#include "run_rows.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <variant>

#include "bare_table_name.h"
#include "database_errors.h"
#include "dataset.h"
#include "name_compare.h"

namespace kelvane {

namespace {

// The rows of each name; a NULL name lists no rows, an empty one those of
// the empty text, as "where fname = ?" would find them.
void group_rows(const RowSet& table, RunRows& run) {
  std::unordered_map<std::string, std::size_t> text_names;  // name text -> first file
  std::size_t null_name = SIZE_MAX;
  for (const std::vector<Value>& values : table.rows) {
    const bool is_null = std::holds_alternative<std::monostate>(values.at(0));
    const std::string fname = Field("fname", values[0]).AsString();
    // Each distinct value (NULL and '' are two) is one name.
    std::size_t& known = is_null ? null_name : text_names.try_emplace(fname, SIZE_MAX).first->second;
    if (known == SIZE_MAX) {
      known = run.files.size();
      run.names.rows.push_back({values[0]});
      run.files.push_back({fname, {}});
    }
    if (is_null) continue;
    run.files[known].rows.push_back({Field("line", values.at(1)).AsInteger(),
                                     Field("item", values.at(2)).AsInteger(),
                                     Field("cntnt", values.at(3)).AsString(),
                                     values.size() > 4 ? Field("expect", values[4]).AsString() : ""});
  }
  // The empty name lists the rows of '' as well when a NULL came first.
  if (null_name != SIZE_MAX) {
    const auto empty = text_names.find("");
    if (empty != text_names.end()) run.files[null_name].rows = run.files[empty->second].rows;
  }
}

// A NUL byte would cut a name or a text short wherever it is passed on as a
// C string (a file name, a message): "p.par<NUL>evil" would change p.par.
void check_no_nul_bytes(const RowSet& table, const std::string& table_name) {
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
      const auto* text = std::get_if<std::string>(&table.rows[r][c]);
      const std::size_t nul = text ? text->find('\0') : std::string::npos;
      if (nul == std::string::npos) continue;
      throw DatabaseError("table \"" + table_name + "\" row " + std::to_string(r + 1) + ": " + table.columns.at(c) +
                          " holds a NUL byte (after \"" + text->substr(0, nul) +
                          "\"); a change table holds text without NUL bytes");
    }
  }
}

}  // namespace

std::string run_rows_query(const std::string& table_name, bool with_expect) {
  // Quoted, so that any table name is a name and never SQL.
  return std::string("select fname, line, item, cntnt") + (with_expect ? ", expect" : "") + " from " +
         quoted_table_name(table_name);
}

namespace {

// Whether the table has a column `expect`, in any case: asked of the
// table's columns, so that a table without one reads as before.
bool has_expect_column(Provider& provider, const std::string& table_name) {
  const RowSet none = provider.select("select * from " + quoted_table_name(table_name) + " limit 0", {});
  return std::any_of(none.columns.begin(), none.columns.end(),
                     [](const std::string& column) { return same_name(column, "expect"); });
}

}  // namespace

RunRows read_run_rows(Provider& provider, const std::string& table_name) {
  RunRows run;
  run.names.columns = {"fname"};
  const RowSet table = provider.select(run_rows_query(table_name, has_expect_column(provider, table_name)), {});
  check_no_nul_bytes(table, table_name);
  group_rows(table, run);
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
