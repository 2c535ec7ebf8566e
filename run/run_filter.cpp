// One run's rows as SQL can find them. A run value reads as a run id the way
// value_text writes it: an integer in decimal, a REAL in the shortest text
// that reads back the same (7.0 is "7"), text and bytes as they are. SQL
// compares by type, and a column's affinity converts a compared value, so
// the id is offered in each type it can be: the comparisons an index can
// serve, one per type, instead of a cast of every row's value to text.
#include "run_filter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <variant>

#include "bare_table_name.h"
#include "database_errors.h"
#include "double_quoted.h"
#include "name_compare.h"
#include "value.h"

namespace kelvane {
namespace {

// The id as the integer that reads as it ("7", never "07" or "+7").
bool is_integer_text(const std::string& id) {
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
  return error == std::errc{} && end == id.data() + id.size() && value_text(Value{number}) == id;
}

// The REAL that reads as the id ("7", "2.5", "1e+20", "inf"), if any.
std::optional<double> real_of_text(const std::string& id) {
  double number = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
  if (error != std::errc{} || end != id.data() + id.size() || std::isnan(number)) return std::nullopt;
  if (value_text(Value{number}) != id) return std::nullopt;
  return number;
}

// SQLite reads decimal text into a double within an ulp or so, not always
// exactly: the REAL is looked for in a few ulps around it, and the rows
// that are not it are left to RunSelection.
constexpr int kUlpsAround = 4;

double stepped(double number, double toward) {
  for (int i = 0; i < kUlpsAround; ++i) number = std::nextafter(number, toward);
  return number;
}

// A bound as SQLite reads it: it reads no "inf", but a number too large is
// infinite.
std::string bound_text(double bound) {
  if (std::isinf(bound)) return bound < 0 ? "-1e999" : "1e999";
  return value_text(Value{bound});
}

// The shared rows and the id as text and as bytes, which every run value
// may be. `+ 0` strips a CAST's affinity, so that the column's own applies
// and its index still serves the comparison.
std::string shared_or_text(const std::string& run) {
  return " where " + run + " is null or " + run + " = '' or " + run + " = ?1 or " + run + " = cast(?1 as blob)";
}

// A name that means the rowid, which a column of that name hides.
bool names_the_rowid(const std::string& column) {
  return same_name(column, "rowid") || same_name(column, "oid") || same_name(column, "_rowid_");
}

// Whether the table's rows have rowids of their own, so that ordering by it
// is the order a scan gives: a view's rowid is NULL, and a table WITHOUT
// ROWID has none.
bool rows_have_rowid(Provider& provider, const std::string& table_name, const std::vector<std::string>& columns) {
  if (std::any_of(columns.begin(), columns.end(), names_the_rowid)) return false;
  try {
    const RowSet probe = provider.select("select typeof(rowid) from " + quoted_table_name(table_name) + " limit 1", {});
    return probe.rows.empty() || value_text(probe.rows.front().front()) == "integer";
  } catch (const DatabaseError&) {
    return false;
  }
}

}  // namespace

RunFilter indexed_run_filter(const std::string& run_column, const std::string& run_id) {
  const std::string run = double_quoted(run_column);
  RunFilter filter{shared_or_text(run), {run_id}};
  if (is_integer_text(run_id)) filter.sql += " or " + run + " = (cast(?1 as integer) + 0)";
  if (const std::optional<double> real = real_of_text(run_id)) {
    // Integers lie in the range too: SQL compares them with REALs by value.
    filter.sql += " or " + run + " between (cast(?2 as real) + 0) and (cast(?3 as real) + 0)";
    filter.params.push_back(bound_text(stepped(*real, -std::numeric_limits<double>::infinity())));
    filter.params.push_back(bound_text(stepped(*real, std::numeric_limits<double>::infinity())));
  }
  filter.sql += " order by rowid";
  return filter;
}

RunFilter scanned_run_filter(const std::string& run_column, const std::string& run_id) {
  const std::string run = double_quoted(run_column);
  // Every value no text or integer (a REAL, bytes) is taken: SQL's text of a
  // REAL need not be value_text's.
  return {" where " + run + " is null or typeof(" + run + ") not in ('integer', 'text') or cast(" + run +
              " as text) in ('', ?)",
          {run_id}};
}

RunFilter run_filter(Provider& provider, const std::string& table_name, const std::vector<std::string>& columns,
                     const std::string& run_column, const std::string& run_id) {
  if (rows_have_rowid(provider, table_name, columns)) return indexed_run_filter(run_column, run_id);
  return scanned_run_filter(run_column, run_id);
}

}  // namespace kelvane
