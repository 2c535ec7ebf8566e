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
#include "real_text.h"
#include "run_selection.h"
#include "trimmed_text.h"

namespace kelvane {
namespace {

// Turns the rows of a table into observations, and rows it cannot use into problem texts. A select
// with limit 0 fetches the column names; from these come the table's own spellings, the optional
// run, key and section columns, and the select list of a second query. RowReader finds its cells
// by their position in that list, so query and RowReader must keep the same order. A missing
// column throws, while a line or item that does not convert, an empty name or a repeated one costs
// just that row.
constexpr std::array<std::string_view, 4> kObservationColumns{"name", "fname", "line", "item"};

// The table's spelling of each column observations need, in their order.
std::vector<std::string> observation_columns(const std::vector<std::string>& columns, const std::string& table_name) {
  // The result follows the order of kObservationColumns, not the table's: columns Item, Name,
  // Line, Fname give Name, Fname, Line, Item.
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

// The columns besides, as the table spells them: the run, and a key with
// its section (a section alone scopes nothing).
struct ExtraColumns {
  std::optional<std::string> run;
  std::optional<std::string> key;
  std::optional<std::string> section;
};

std::optional<std::string> column_named(const std::vector<std::string>& columns, std::string_view name) {
  const auto at = std::find_if(columns.begin(), columns.end(),
                               [name](const std::string& column) { return same_name(column, name); });
  return at == columns.end() ? std::nullopt : std::optional<std::string>(*at);
}

ExtraColumns extra_columns(const std::vector<std::string>& columns) {
  ExtraColumns extra{run_column_of(columns), column_named(columns, "key"), std::nullopt};
  // Looked for only beside a key column; without one, section stays empty and is not selected.
  if (extra.key) extra.section = column_named(columns, "section");
  return extra;
}

// The four needed columns come first, then run, key and section as far as the table has them.
std::string query(const std::vector<std::string>& columns, const ExtraColumns& extra, const std::string& table_name) {
  std::string text = "select ";
  for (const std::string& column : columns) text += double_quoted(column) + ", ";
  for (const auto* column : {&extra.run, &extra.key, &extra.section})
    if (*column) text += double_quoted(**column) + ", ";
  // Cuts the ", " after the last column; the four needed columns make sure there is one.
  text.resize(text.size() - 2);
  return text + " from " + quoted_table_name(table_name);
}

// Rows count from 1 over all rows the query returned, those of other runs included.
std::string row_label(const std::string& table_name, std::size_t row) {
  return "table \"" + table_name + "\" row " + std::to_string(row);
}

// Names are compared as a PEST-family optimiser compares them: ASCII letters
// in any case.
std::string folded(std::string_view name) {
  // Only ASCII letters change, so "Q_Reach4" and "q_reach4" fold to one name while other bytes
  // must match exactly.
  std::string out(name);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// A cell's text without the blanks around it.
std::string trimmed(const std::string& text) { return std::string(kelvane::trimmed(std::string_view(text))); }

// A keyed row's line or item: NULL or blank is 0, counted from the key.
std::int32_t keyed_number(const char* column, const Value& value) {
  if (std::holds_alternative<std::monostate>(value)) return 0;
  const auto* text = std::get_if<std::string>(&value);
  if (text && trimmed(*text).empty()) return 0;
  // Text that is no number throws ConversionError, which read turns into a problem of the row.
  return Field(column, value).AsInteger();
}

// One reader serves the whole table, since a repeated name shows only against the rows read before
// it.
class RowReader {
 public:
  RowReader(std::string table_name, const ExtraColumns& extra) : table_name_(std::move(table_name)) {
    // Cells 0 to 3 are the needed columns. With a run column at 4, key is at 5 and section at 6;
    // without it they are at 4 and 5.
    std::size_t at = kObservationColumns.size() + (extra.run ? 1 : 0);
    if (extra.key) key_at_ = at++;
    if (extra.section) section_at_ = at;
  }

  void read(const std::vector<Value>& values, std::size_t row, ObservationTable& table) {
    Observation observation;
    observation.table_row = row;
    // A NULL name is taken as empty, so that named reports it with its row like a blank one.
    const bool null_name = std::holds_alternative<std::monostate>(values[0]);
    observation.name = null_name ? std::string() : Field("name", values[0]).AsString();
    observation.fname = Field("fname", values[1]).AsString();
    if (key_at_) observation.key = trimmed(cell_text(values.at(*key_at_)));
    // A row with a blank key is read by its line and item like any plain row, and its section is
    // ignored.
    if (section_at_ && !observation.key.empty())
      observation.section = trimmed(cell_text(values.at(*section_at_)));
    const bool keyed = !observation.key.empty();
    try {
      observation.line = keyed ? keyed_number("line", values[2]) : Field("line", values[2]).AsInteger();
      observation.item = keyed ? keyed_number("item", values[3]) : Field("item", values[3]).AsInteger();
    } catch (const ConversionError& error) {
      // Leaves before named, so this row's name is not recorded and a later row may still use it.
      table.problems.push_back(row_label(table_name_, row) + ": " + error.what());
      return;
    }
    if (!named(observation, row, table)) return;
    table.observations.push_back(std::move(observation));
  }

 private:
  bool named(const Observation& observation, std::size_t row, ObservationTable& table) {
    // Tested before the map is touched, so that two blank names are not reported as repeats of
    // each other.
    if (observation.name.find_first_not_of(" \t") == std::string::npos) {
      table.problems.push_back(row_label(table_name_, row) + " (" + escape_control_bytes(observation.fname) +
                               " line " + std::to_string(observation.line) + "): the name is empty");
      return false;
    }
    // try_emplace keeps an existing entry: with h1 in rows 2, 5 and 9, row 2 stays an observation
    // and the problems of 5 and 9 both point to row 2.
    const auto [first, added] = first_rows_.try_emplace(folded(observation.name), row);
    if (added) return true;
    table.problems.push_back(observation_label(observation) + ": the name is that of " +
                             row_label(table_name_, first->second) + " as well");
    return false;
  }

  std::string table_name_;
  std::optional<std::size_t> key_at_;
  std::optional<std::size_t> section_at_;
  std::unordered_map<std::string, std::size_t> first_rows_;  // folded name -> first row
};

}  // namespace

std::string observation_label(const Observation& observation) {
  const std::string place = observation.key.empty()
                                ? " line " + std::to_string(observation.line)
                                : " key \"" + escape_control_bytes(observation.key) + "\"" +
                                      (observation.section.empty() ? "" : " in " + escape_control_bytes(observation.section));
  return "observation \"" + escape_control_bytes(observation.name) + "\" (" +
         escape_control_bytes(observation.fname) + place + ")";
}

ObservationTable read_observations(Provider& provider, const std::string& table_name,
                                   const std::optional<std::string>& run_id) {
  const std::vector<std::string> all =
      provider.select("select * from " + quoted_table_name(table_name) + " limit 0", {}).columns;
  const std::vector<std::string> columns = observation_columns(all, table_name);
  const ExtraColumns extra = extra_columns(all);
  RunSelection selection(table_name, extra.run.has_value(), run_id);
  const RowSet rows = provider.select(query(columns, extra, table_name), {});
  ObservationTable table;
  table.observations.reserve(rows.rows.size());
  RowReader reader(table_name, extra);
  for (std::size_t row = 0; row < rows.rows.size(); ++row) {
    const std::vector<Value>& values = rows.rows[row];
    // The run's cell comes right after the four needed ones. A row passed over never reaches the
    // reader, so the same name may occur once in each run.
    if (extra.run && !selection.selects(values.at(kObservationColumns.size()))) continue;
    reader.read(values, row + 1, table);
  }
  // Called after the loop, when selection has been asked about every row.
  selection.finish();
  return table;
}

}  // namespace kelvane
