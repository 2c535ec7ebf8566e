// Reading the observations of a change table once.
#include "observation_table.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "bare_table_name.h"
#include "database_errors.h"
#include "double_quoted.h"
#include "field.h"
#include "name_compare.h"
#include "printable_text.h"
#include "run_selection.h"

namespace kelvane {
namespace {

constexpr std::array<std::string_view, 4> kObservationColumns{"name", "fname", "line", "item"};

// The table's spelling of each column observations need, in their order.
std::vector<std::string> observation_columns(const std::vector<std::string>& columns, const std::string& table_name) {
  std::vector<std::string> found;
  for (std::string_view wanted : kObservationColumns) {
    const auto at = std::find_if(columns.begin(), columns.end(),
                                 [wanted](const std::string& column) { return same_name(column, wanted); });
    if (at == columns.end())
      throw DatabaseError("table \"" + table_name + "\" has no column " + std::string(wanted) +
                              "; observations need the columns name, fname, line and item",
                          {}, table_name);
    found.push_back(*at);
  }
  return found;
}

std::string query(const std::vector<std::string>& columns, const std::optional<std::string>& run,
                  const std::string& table_name) {
  std::string text = "select ";
  for (const std::string& column : columns) text += double_quoted(column) + ", ";
  if (run) text += double_quoted(*run) + ", ";
  text.resize(text.size() - 2);
  return text + " from " + quoted_table_name(table_name);
}

std::string row_label(const std::string& table_name, std::size_t row) {
  return "table \"" + table_name + "\" row " + std::to_string(row);
}

// Names are compared as a PEST-family optimiser compares them: ASCII letters
// in any case.
std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

class RowReader {
 public:
  explicit RowReader(std::string table_name) : table_name_(std::move(table_name)) {}

  void read(const std::vector<Value>& values, std::size_t row, ObservationTable& table) {
    Observation observation;
    observation.table_row = row;
    const bool null_name = std::holds_alternative<std::monostate>(values[0]);
    observation.name = null_name ? std::string() : Field("name", values[0]).AsString();
    observation.fname = Field("fname", values[1]).AsString();
    try {
      observation.line = Field("line", values[2]).AsInteger();
      observation.item = Field("item", values[3]).AsInteger();
    } catch (const ConversionError& error) {
      table.problems.push_back(row_label(table_name_, row) + ": " + error.what());
      return;
    }
    if (!named(observation, row, table)) return;
    table.observations.push_back(std::move(observation));
  }

 private:
  bool named(const Observation& observation, std::size_t row, ObservationTable& table) {
    if (observation.name.find_first_not_of(" \t") == std::string::npos) {
      table.problems.push_back(row_label(table_name_, row) + " (" + escape_control_bytes(observation.fname) +
                               " line " + std::to_string(observation.line) + "): the name is empty");
      return false;
    }
    const auto [first, added] = first_rows_.try_emplace(folded(observation.name), row);
    if (added) return true;
    table.problems.push_back(observation_label(observation) + ": the name is that of " +
                             row_label(table_name_, first->second) + " as well");
    return false;
  }

  std::string table_name_;
  std::unordered_map<std::string, std::size_t> first_rows_;  // folded name -> first row
};

}  // namespace

std::string observation_label(const Observation& observation) {
  return "observation \"" + escape_control_bytes(observation.name) + "\" (" +
         escape_control_bytes(observation.fname) + " line " + std::to_string(observation.line) + ")";
}

ObservationTable read_observations(Provider& provider, const std::string& table_name,
                                   const std::optional<std::string>& run_id) {
  const std::vector<std::string> all =
      provider.select("select * from " + quoted_table_name(table_name) + " limit 0", {}).columns;
  const std::vector<std::string> columns = observation_columns(all, table_name);
  const std::optional<std::string> run = run_column_of(all);
  RunSelection selection(table_name, run.has_value(), run_id);
  const RowSet rows = provider.select(query(columns, run, table_name), {});
  ObservationTable table;
  table.observations.reserve(rows.rows.size());
  RowReader reader(table_name);
  for (std::size_t row = 0; row < rows.rows.size(); ++row) {
    const std::vector<Value>& values = rows.rows[row];
    if (run && !selection.selects(values.at(4))) continue;
    reader.read(values, row + 1, table);
  }
  selection.finish();
  return table;
}

}  // namespace kelvane
