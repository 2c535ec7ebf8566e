// The tables of params.mdb and params.accdb, row by row, as README.md here
// describes them: what the tests expect a read of those files to give, and
// the parameter files that the "cdypflan" table changes.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "file_bytes.h"
#include "value.h"

namespace kelvane::testing {

// A file of this folder, by name.
inline std::string test_data(std::string_view name) { return std::string(KELVANE_TEST_DATA) + "/" + std::string(name); }

inline const std::string kParamsMdb = test_data("params.mdb");

struct FixtureTable {
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::vector<Value>> rows;  // in stored order
};

namespace fixture_values {
inline const Value kNull{};
inline Value I(std::int64_t number) { return number; }
inline Value D(double number) { return number; }
inline Value T(std::string text) { return text; }
}  // namespace fixture_values

inline const std::vector<std::string> kPlanColumns = {"id", "fname", "line", "item", "cntnt", "remark"};
inline const std::vector<std::string> kFourColumns = {"fname", "line", "item", "cntnt"};

// Every table but "big", whose rows follow a rule (big_row).
inline const std::vector<FixtureTable>& params_tables() {
  using namespace fixture_values;
  static const std::vector<FixtureTable> tables = {
      {"cdypflan", kPlanColumns,
       {{I(1), T("para1.txt"), I(2), I(1), T("7.5"), kNull},
        {I(2), T("para1.txt"), I(1), I(2), T("-3"), T("neg")},
        {I(3), T("para1.txt"), I(2), I(3), T("100"), kNull},
        {I(4), T("sub/para2.txt"), I(3), I(1), T("0.25"), T("subdir")},
        {I(5), T("para3.txt"), I(1), I(1), T("42"), T("answer")}}},
      {"changes", kPlanColumns,
       {{I(1), T("a.txt"), I(1), I(1), T("1"), T("first")},
        {I(2), T("a.txt"), I(1), I(1), T("2"), T("dup")},
        {I(3), T("a.txt"), kNull, I(2), T("5"), T("noline")},
        {I(4), T("b.txt"), I(2), kNull, T("6"), T("noitem")},
        {I(5), T("b.txt"), I(3), I(1), kNull, T("nocntnt")},
        {I(6), T("b.txt"), I(1), I(2), T("-1.5"), kNull}}},
      {"empty_changes", kFourColumns, {}},
      {"no_item_col", {"fname", "line", "cntnt"},
       {{T("para1.txt"), I(1), T("5")}, {T("para2.txt"), I(2), T("6")}}},
      {"text_numbers", kFourColumns,
       {{T("t.txt"), T("2"), T("1"), T("1.5")},
        {T("t.txt"), T("x"), T("1"), T("2.5")},
        {T("t.txt"), T(" 3"), T("2"), T("3.5")}}},
      {"odd_types", {"fname", "line", "item", "cntnt", "weight"},
       {{T("odd.txt"), I(1), I(1), T("12.5"), D(0.5)},
        {T("odd.txt"), I(2), I(200), T([] {
           std::string memo;
           for (int i = 0; i < 36; ++i) memo += "1234567890";
           return memo;
         }()),
         D(1234.5678)},
        {T("odd2.txt"), I(32767), I(0), T("-7"), D(-2.75)}}},
      {"special names", kFourColumns,
       {{T("o'brien.txt"), I(1), I(1), T("1")},
        {T("quote\"d.txt"), I(2), I(1), T("2")},
        {T("Pflanzen_\u00e4\u00f6\u00fc.txt"), I(3), I(2), T("\u03c0\u22483.14")},
        {T("semi;colon.txt"), I(4), I(1), T("4")}}},
      {"null_fname", kFourColumns,
       {{kNull, I(1), I(1), T("1")}, {T(""), I(2), I(1), T("2")}, {T("ok.txt"), I(3), I(1), T("3")}}},
  };
  return tables;
}

inline const FixtureTable& params_table(std::string_view name) {
  for (const FixtureTable& table : params_tables()) {
    if (table.name == name) return table;
  }
  throw std::invalid_argument("no fixture table " + std::string(name));
}

// The value of `column` in `row` of `table`.
inline const Value& fixture_value(const FixtureTable& table, const std::vector<Value>& row, std::string_view column) {
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (table.columns[i] == column) return row.at(i);
  }
  throw std::invalid_argument("no column " + std::string(column) + " in " + table.name);
}

// The file names of a plan table, each once, sorted.
inline std::vector<std::string> plan_file_names(const FixtureTable& table) {
  std::vector<std::string> names;
  for (const auto& row : table.rows) {
    const std::string& name = std::get<std::string>(fixture_value(table, row, "fname"));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The (line, item, cntnt) rows of one file of a plan table, in stored order.
inline std::vector<std::vector<Value>> plan_rows_of(const FixtureTable& table, std::string_view fname) {
  std::vector<std::vector<Value>> rows;
  for (const auto& row : table.rows) {
    if (fixture_value(table, row, "fname") != Value(std::string(fname))) continue;
    rows.push_back({fixture_value(table, row, "line"), fixture_value(table, row, "item"),
                    fixture_value(table, row, "cntnt")});
  }
  return rows;
}

inline constexpr int kBigRowCount = 20000;

// big: row i names file i div 40, line i mod 40 + 1, item i mod 3 + 1,
// and i/4 with two decimals.
inline std::vector<Value> big_row(int i) {
  using namespace fixture_values;
  char fname[16];
  char cntnt[16];
  std::snprintf(fname, sizeof fname, "f%03d.txt", i / 40);
  std::snprintf(cntnt, sizeof cntnt, "%d.%02d", i / 4, (i % 4) * 25);
  return {T(fname), I(i % 40 + 1), I(i % 3 + 1), T(cntnt)};
}

// The parameter files "cdypflan" changes, before a run and (para1.txt) after.
inline const std::string kPara1Before = "a 1 2 3\r\nb 4 5 6\r\n";
inline const std::string kPara1After = "a 1 -3 3\r\nb 7.5 5 100\r\n";

inline void write_cdypflan_files(const std::filesystem::path& dir) {
  write_bytes(dir / "para1.txt", kPara1Before);
  write_bytes(dir / "sub/para2.txt", "x\ny\nz 9\n");
  write_bytes(dir / "para3.txt", "v=1");
}

}  // namespace kelvane::testing
