// The header line names the columns; fname, line, item and cntnt must be
// among them, in any order and any case. Values of line and item are checked
// here, so that a bad one is named by its line in the file and not found
// half-way through a run.
#include "csv_table.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_set>

#include "change_columns.h"
#include "column_hint.h"
#include "csv_reader.h"
#include "database_errors.h"
#include "memory_table_loader.h"
#include "name_compare.h"
#include "query_limits.h"
#include "database_file.h"
#include "trimmed_text.h"

namespace kelvane {
namespace {

bool is_integer_column(std::string_view name) { return same_name(name, "line") || same_name(name, "item"); }

std::string lower_case(std::string text) {
  for (char& c : text) c = ascii_lower(c);
  return text;
}

std::string quoted_list(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += "\"" + names[i] + "\"";
  }
  return text;
}

class CsvTableReader {
 public:
  CsvTableReader(std::string label) : label_(std::move(label)) {}

  // The header line becomes the table's columns.
  std::vector<TableColumn> columns(const CsvRecord& header, std::size_t most_columns) {
    if (header.field_count > most_columns) {
      fail(header.line, "the header line names " + std::to_string(header.field_count) +
                            " columns, more than the " + std::to_string(most_columns) +
                            " a table may have; leave out the columns the change table does not need");
    }
    std::vector<TableColumn> columns;
    // Names in lower case: one look-up per name keeps a wide header cheap.
    std::unordered_set<std::string> seen;
    for (const auto& field : header.fields) {
      const std::string name(trimmed(field.value_or("")));
      if (name.empty()) fail(header.line, "a column has no name; give every column of the header line a name");
      check_no_nul(header.line, "a column name", name);
      if (!seen.insert(lower_case(name)).second) fail(header.line, "column \"" + name + "\" appears twice");
      // The loader takes Access column types: Long Integer keeps line and
      // item numbers, so that they sort as numbers.
      columns.push_back({name, is_integer_column(name) ? ColumnType::kInteger : ColumnType::kText});
    }
    check_needed_columns(header.line, columns);
    columns_ = columns;
    return columns;
  }

  std::vector<Value> values(const CsvRecord& record) const {
    if (const std::string problem = field_count_problem(record, columns_.size()); !problem.empty())
      fail(record.line, problem);
    std::vector<Value> values;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const std::optional<std::string>& field = record.fields[i];
      if (!field) {
        values.emplace_back();
      } else if (columns_[i].type == ColumnType::kInteger) {
        values.emplace_back(integer_value(record.line, columns_[i].name, *field));
      } else {
        check_no_nul(record.line, "column \"" + columns_[i].name + "\"", *field);
        values.emplace_back(*field);
      }
    }
    return values;
  }

  [[noreturn]] void fail(std::size_t line, const std::string& what) const {
    throw DatabaseError(label_ + " line " + std::to_string(line) + ": " + what);
  }

 private:
  // A NUL byte would cut the text short wherever it is passed on as a C
  // string: a file name, a message.
  void check_no_nul(std::size_t line, const std::string& what, const std::string& text) const {
    const std::size_t nul = text.find('\0');
    if (nul == std::string::npos) return;
    fail(line, what + " holds a NUL byte (after \"" + text.substr(0, nul) +
                   "\"); a change table holds text without NUL bytes");
  }

  void check_needed_columns(std::size_t line, const std::vector<TableColumn>& columns) const {
    std::vector<std::string> present;
    present.reserve(columns.size());
    for (const TableColumn& column : columns) present.push_back(column.name);
    const std::vector<std::string> missing = missing_change_columns(present);
    if (missing.empty()) return;
    fail(line, std::string("the header line has no column ") + quoted_list(missing) +
                   closest_column_hint(missing, present) + "; " + std::string(kChangeColumnsNeeded) +
                   " (in any order)" + separator_hint(columns));
  }

  // Spreadsheets set to a decimal comma save CSV files with ";" between
  // values; a .tsv file has tabs.
  static std::string separator_hint(const std::vector<TableColumn>& columns) {
    if (columns.size() != 1) return {};
    for (const char separator : {';', '\t', ','}) {
      if (columns.front().name.find(separator) == std::string::npos) continue;
      const std::string shown = separator == '\t' ? "a tab" : std::string("\"") + separator + "\"";
      return "; the header line separates its names by " + shown +
             ": a .csv file needs \",\" between values, a .tsv file a tab";
    }
    return {};
  }

  // Blanks around the digits are allowed; a quoted empty value reads as
  // NULL, as an unquoted one does.
  Value integer_value(std::size_t line, const std::string& column, const std::string& text) const {
    const std::string digits(trimmed(text));
    if (digits.empty()) return std::monostate{};
    // from_chars takes a "-" but no "+".
    const std::string_view unsigned_part = std::string_view(digits).substr(digits.starts_with('+') ? 1 : 0);
    std::int32_t number = 0;
    const char* end = unsigned_part.data() + unsigned_part.size();
    const auto result = std::from_chars(unsigned_part.data(), end, number);
    const bool whole = result.ptr == end &&
                       !(digits.starts_with('+') && unsigned_part.starts_with('-'));
    if (result.ec == std::errc::result_out_of_range) {
      fail(line, column + " \"" + text + "\" is too large for a 32-bit integer");
    }
    if (result.ec != std::errc() || !whole) fail(line, column + " \"" + text + "\" is not an integer");
    return static_cast<std::int64_t>(number);
  }

  std::string label_;
  std::vector<TableColumn> columns_;
};

}  // namespace

void load_csv_table(FileSystem& files, const std::string& path, char delimiter, const std::string& table_name,
                    sqlite3* memory) {
  const auto most_columns = static_cast<std::size_t>(sqlite3_limit(memory, SQLITE_LIMIT_COLUMN, -1));
  CsvTableReader table(path);
  MemoryTableLoader loader(memory, table_name, path);
  bool header_read = false;
  CsvRecordReader records(delimiter, path, most_columns + 1, [&](const CsvRecord& record) {
    if (!header_read) {
      loader.begin(table.columns(record, most_columns));
      header_read = true;
    } else {
      loader.load_row(table.values(record), "line " + std::to_string(record.line));
    }
  });
  // The same bound as a query's rows: the table is held in memory once more
  // by SQLite.
  read_table_file(files, path, static_cast<std::uint64_t>(query_limits().memory_bytes),
                  [&](std::string_view piece) { records.feed(piece); });
  records.finish();
  if (!header_read) {
    throw DatabaseError(path + ": the file is empty; " + std::string(kChangeColumnsNeeded) + ", named in a header line");
  }
  loader.finish();
}

}  // namespace kelvane
