// Reading a run's change rows once.
#include "run_rows.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "bare_table_name.h"
#include "database_errors.h"
#include "dataset.h"
#include "double_quoted.h"
#include "fname_length.h"
#include "real_text.h"
#include "run_filter.h"
#include "name_compare.h"
#include "run_selection.h"
#include "trimmed_text.h"
#include "utf.h"

namespace kelvane {

namespace {

// op, param and format, in this order from `at` on, where the table has them.
void read_computed_columns(const std::vector<Value>& values, std::size_t at, const OptionalColumns& extra,
                           ComputedRow& row) {
  if (extra.op) row.op = Field("op", values.at(at++)).AsString();
  if (extra.param) row.param = Field("param", values.at(at++)).AsString();
  if (extra.format) row.format = Field("format", values.at(at)).AsString();
}

constexpr std::size_t kNoFile = SIZE_MAX;

// Where the column `key` stands in a row of the run's query; SIZE_MAX where
// the table has none.
std::size_t key_column(const OptionalColumns& extra) {
  if (!extra.key) return SIZE_MAX;
  std::size_t at = (extra.expect ? 5 : 4) + (extra.run ? 1 : 0);
  for (const auto* column : {&extra.op, &extra.param, &extra.format}) at += column->has_value() ? 1 : 0;
  return at;
}

// A keyed row's line or item: NULL or blank is 0, and a value that is no
// whole number fails the row, as a key that is not there does, rather than
// the whole table.
std::int32_t keyed_number(const char* column, const Value& value, std::string& problem) {
  const auto* text = std::get_if<std::string>(&value);
  if (text && trimmed(*text).empty()) return 0;
  try {
    return Field(column, value).AsInteger();
  } catch (const ConversionError&) {
    if (problem.empty()) problem = std::string(column) + " \"" + cell_text(value) + "\" is not a whole number";
    return 0;
  }
}

// The row's key and section where its key is neither NULL nor blank.
KeyedPart keyed_part(const std::vector<Value>& values, std::size_t key_at, bool has_section) {
  if (key_at == SIZE_MAX) return nullptr;
  const std::string_view key = trimmed(cell_text(values.at(key_at)));
  if (key.empty()) return nullptr;
  auto keyed = std::make_shared<KeyedRow>();
  keyed->key = key;
  if (has_section) keyed->section = trimmed(cell_text(values.at(key_at + 1)));
  keyed->line = keyed_number("line", values.at(1), keyed->problem);
  keyed->item = keyed_number("item", values.at(2), keyed->problem);
  return keyed;
}

// Where a row of the table goes: its file, by its index in the run's files
// (kNoFile for a row of no file or of another run), and its line and item
// (for a keyed row, 0 until its key is found).
struct RowPlace {
  std::size_t file = kNoFile;
  std::int32_t line = 0;
  std::int32_t item = 0;
  KeyedPart keyed;
};

// Every row's place, the files made in the order of their first rows, and
// every error in the order of the rows; `counts` gets each file's rows.
std::vector<RowPlace> places_of_rows(const RowSet& table, const std::string& table_name,
                                       const OptionalColumns& extra, RunSelection& selection, RunRows& run,
                                       std::size_t& null_name, std::vector<std::size_t>& counts) {
  std::unordered_map<std::string, std::size_t> text_names;  // name text -> first file
  const std::size_t run_at = extra.expect ? 5 : 4;
  const std::size_t key_at = key_column(extra);
  std::vector<RowPlace> places(table.rows.size());
  for (std::size_t row = 0; row < table.rows.size(); ++row) {
    const std::vector<Value>& values = table.rows[row];
    if (extra.run && !selection.selects(values.at(run_at))) continue;
    const bool is_null = std::holds_alternative<std::monostate>(values.at(0));
    std::string fname = Field("fname", values[0]).AsString();
    // A name no longer than one part may be needs no closer look.
    if (fname.size() > kLongestName)
      check_fname_length(fname, "table \"" + table_name + "\" row " + std::to_string(row + 1));
    // Each distinct value (NULL and '' are two) is one name.
    std::size_t& known = is_null ? null_name : text_names.try_emplace(fname, kNoFile).first->second;
    if (known == kNoFile) {
      known = run.files.size();
      run.names.rows.push_back({values[0]});
      run.files.push_back({std::move(fname), {}, {}});
      counts.push_back(0);
    }
    if (is_null) continue;
    if (KeyedPart keyed = keyed_part(values, key_at, extra.section.has_value())) {
      places[row] = {known, 0, 0, std::move(keyed)};
      run.files[known].keyed_rows = true;
    } else {
      places[row] = {known, Field("line", values.at(1)).AsInteger(), Field("item", values.at(2)).AsInteger(), {}};
    }
    ++counts[known];
  }
  return places;
}

// The rows of each name; a NULL name lists no rows, an empty one those of
// the empty text, as "where fname = ?" would find them.
void group_rows(const RowSet& table, const std::string& table_name, const OptionalColumns& extra,
                RunSelection& selection, RunRows& run) {
  std::size_t null_name = kNoFile;
  std::vector<std::size_t> counts;
  std::vector<RowPlace> places =
      places_of_rows(table, table_name, extra, selection, run, null_name, counts);
  // Each file's rows in one allocation: a row is large, and growing moves them all.
  for (std::size_t i = 0; i < run.files.size(); ++i) run.files[i].rows.reserve(counts[i]);
  const std::size_t op_at = (extra.expect ? 5 : 4) + (extra.run ? 1 : 0);
  for (std::size_t row = 0; row < table.rows.size(); ++row) {
    RowPlace& place = places[row];
    if (place.file == kNoFile) continue;
    const std::vector<Value>& values = table.rows[row];
    // A REAL goes into the file with the digits a double holds, never an exponent.
    ChangeRow& added = run.files[place.file].rows.emplace_back(place.line, place.item, cell_text(values.at(3)),
                                                               extra.expect ? cell_text(values.at(4)) : "");
    added.expect_number = extra.expect && is_real(values.at(4));
    read_computed_columns(values, op_at, extra, added.computed);
    added.keyed = std::move(place.keyed);
  }
  // The empty name lists the rows of '' as well when a NULL came first.
  if (null_name != kNoFile) {
    const auto empty = std::find_if(run.files.begin(), run.files.end(), [&](const FileRows& file) {
      return &file != &run.files[null_name] && file.fname.empty();
    });
    if (empty != run.files.end()) run.files[null_name].rows = empty->rows;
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
                          "\"); a change table holds text without NUL bytes",
                          {}, table_name);
    }
  }
}

}  // namespace

std::string run_rows_query(const std::string& table_name, const OptionalColumns& extra) {
  // Quoted, so that any table name is a name and never SQL.
  std::string columns = "select fname, line, item, cntnt";
  if (extra.expect) columns += ", " + double_quoted(*extra.expect);
  if (extra.run) columns += ", " + double_quoted(*extra.run);
  for (const auto* column : {&extra.op, &extra.param, &extra.format, &extra.key, &extra.section})
    if (*column) columns += ", " + double_quoted(**column);
  return columns + " from " + quoted_table_name(table_name);
}

namespace {

// The table's columns, asked of the table itself, so that a table without
// the optional ones reads as before.
std::vector<std::string> table_columns(Provider& provider, const std::string& table_name) {
  return provider.select("select * from " + quoted_table_name(table_name) + " limit 0", {}).columns;
}

// The column named `name` in any case, as the table spells it.
std::optional<std::string> column_named(const std::vector<std::string>& columns, std::string_view name) {
  const auto found = std::find_if(columns.begin(), columns.end(),
                                  [name](const std::string& column) { return same_name(column, name); });
  if (found == columns.end()) return std::nullopt;
  return *found;
}

OptionalColumns optional_columns(const std::vector<std::string>& columns) {
  OptionalColumns extra;
  extra.expect = column_named(columns, "expect");
  extra.run = run_column_of(columns);
  extra.op = column_named(columns, "op");
  extra.param = column_named(columns, "param");
  extra.format = column_named(columns, "format");
  extra.key = column_named(columns, "key");
  // A section alone scopes nothing: without a key every row is ordinary.
  if (extra.key) extra.section = column_named(columns, "section");
  return extra;
}

}  // namespace

std::optional<std::string> table_run_column(Provider& provider, const std::string& table_name) {
  return run_column_of(table_columns(provider, table_name));
}

namespace {

// The run's rows of `table`, as read. Throws DatabaseError for a row that
// cannot be a change row or the run asked for (RunSelectionError),
// ConversionError for a line or item that is no number.
RunRows rows_of(const RowSet& table, const std::string& table_name, const OptionalColumns& extra,
                const std::optional<std::string>& run_id) {
  RunSelection selection(table_name, extra.run.has_value(), run_id);
  RunRows run;
  run.names.columns = {"fname"};
  check_no_nul_bytes(table, table_name);
  group_rows(table, table_name, extra, selection, run);
  selection.finish();
  const auto by_place = [](const ChangeRow& a, const ChangeRow& b) {
    return a.line != b.line ? a.line < b.line : a.item < b.item;
  };
  // Tables are mostly written in file order: a row is large, and a sort moves it.
  // A file with keyed rows is sorted once its keys are found, in table order
  // until then, so that of two rows on one item the table's last still wins.
  for (FileRows& file : run.files)
    if (!file.keyed_rows && !std::is_sorted(file.rows.begin(), file.rows.end(), by_place))
      std::stable_sort(file.rows.begin(), file.rows.end(), by_place);
  return run;
}

}  // namespace

RunRows read_run_rows(Provider& provider, const std::string& table_name,
                      const std::optional<std::string>& run_id) {
  const std::vector<std::string> columns = table_columns(provider, table_name);
  const OptionalColumns extra = optional_columns(columns);
  if (extra.run && run_id) {
    // One run of a table of many reads its own rows, not the whole table:
    // a batch of N runs would read N tables' worth.
    const RunFilter filter = run_filter(provider, table_name, columns, *extra.run, *run_id);
    const RowSet own = provider.select(run_rows_query(table_name, extra) + filter.sql, filter.params);
    try {
      return rows_of(own, table_name, extra, run_id);
    } catch (const DatabaseError&) {
      // A row that is no change row, or no row of the run's own: said as a
      // read of the whole table says it, the rows numbered and the runs
      // listed being the table's.
    } catch (const ConversionError&) {
      // A line or item that is no number: the same.
    }
  }
  return rows_of(provider.select(run_rows_query(table_name, extra), {}), table_name, extra, run_id);
}

RowSet change_row_set(const FileRows& file) {
  RowSet set{{"line", "item", "cntnt"}, {}};
  // The key and section only where a row has them: a keyed row's line and
  // item count from its key, as the table gave them.
  const bool keyed = std::any_of(file.rows.begin(), file.rows.end(), [](const ChangeRow& row) { return row.keyed; });
  if (keyed) set.columns.insert(set.columns.end(), {"key", "section"});
  set.rows.reserve(file.rows.size());
  for (const ChangeRow& row : file.rows) {
    if (!keyed) {
      set.rows.push_back({std::int64_t{row.line}, std::int64_t{row.item}, row.cntnt});
    } else if (row.keyed) {
      set.rows.push_back({std::int64_t{row.keyed->line}, std::int64_t{row.keyed->item}, row.cntnt, row.keyed->key,
                          row.keyed->section});
    } else {
      set.rows.push_back({std::int64_t{row.line}, std::int64_t{row.item}, row.cntnt, Value{}, Value{}});
    }
  }
  return set;
}

std::vector<LineChange> line_changes(const FileRows& file) {
  std::vector<LineChange> changes;
  changes.reserve(file.rows.size());
  for (const ChangeRow& row : file.rows)
    changes.push_back({row.line, row.item, utf8_to_utf16(row.cntnt), row.computed.reach});
  return changes;
}

}  // namespace kelvane
