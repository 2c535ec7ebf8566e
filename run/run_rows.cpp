// Reading a run's change rows once.
#include "run_rows.h"

#include <algorithm>
#include <cstdint>
#include <exception>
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

ChangeRow::ChangeRow(const ChangeRow& other)
    : line(other.line),
      item(other.item),
      cntnt(other.cntnt),
      expect(other.expect),
      expect_number(other.expect_number),
      rare_(other.rare_ ? std::make_unique<RareRowFields>(*other.rare_) : nullptr) {}

ChangeRow& ChangeRow::operator=(const ChangeRow& other) {
  if (this != &other) *this = ChangeRow(other);
  return *this;
}

const KeyedPart& ChangeRow::keyed() const {
  static const KeyedPart kNone;
  return rare_ ? rare_->keyed : kNone;
}

void ChangeRow::set_keyed(KeyedPart keyed) {
  if (!keyed && !rare_) return;
  if (!rare_) rare_ = std::make_unique<RareRowFields>();
  rare_->keyed = std::move(keyed);
}

const ComputedRow& ChangeRow::computed() const {
  static const ComputedRow kNone;
  return rare_ ? rare_->computed : kNone;
}

ComputedRow& ChangeRow::computed_to_set() {
  if (!rare_) rare_ = std::make_unique<RareRowFields>();
  return rare_->computed;
}

namespace {

// op, param and format, in this order from `at` on, where the table has them.
// A row without them (the most, even in a table that has the columns) keeps no room for them.
void read_computed_columns(const std::vector<Value>& values, std::size_t at, const OptionalColumns& extra,
                           ChangeRow& row) {
  ComputedRow read;
  if (extra.op) read.op = Field("op", values.at(at++)).AsString();
  if (extra.param) read.param = Field("param", values.at(at++)).AsString();
  if (extra.format) read.format = Field("format", values.at(at)).AsString();
  if (read.has_columns()) row.computed_to_set() = std::move(read);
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

// A NUL byte would cut a name or a text short wherever it is passed on as a
// C string (a file name, a message): "p.par<NUL>evil" would change p.par.
struct NulByte {
  std::size_t row = 0;
  std::size_t column = 0;
  std::string before;  // the text up to it
};

std::optional<NulByte> nul_byte(const std::vector<Value>& values, std::size_t row) {
  for (std::size_t c = 0; c < values.size(); ++c) {
    const auto* text = std::get_if<std::string>(&values[c]);
    const std::size_t nul = text ? text->find('\0') : std::string::npos;
    if (nul != std::string::npos) return NulByte{row, c, text->substr(0, nul)};
  }
  return std::nullopt;
}

// The run's rows grouped by file as the table hands them over, one at a
// time, so that no more than the rows themselves is held. The errors are
// those of the whole table in its order: a NUL byte anywhere first, then
// the first row that is no change row.
class RowGrouper {
 public:
  RowGrouper(const std::string& table_name, const OptionalColumns& extra, RunSelection& selection, RunRows& run)
      : table_name_(table_name), extra_(extra), selection_(selection), run_(run) {}

  void take(std::vector<Value>& values) {
    const std::size_t row = rows_++;
    if (nul_) return;  // the table's first NUL byte is what it is told by
    nul_ = nul_byte(values, row);
    if (nul_ || failure_) return;  // after a bad row only a NUL byte can still come before it
    try {
      add(values, row);
    } catch (const DatabaseError&) {
      failure_ = std::current_exception();
    } catch (const ConversionError&) {
      failure_ = std::current_exception();
    }
  }

  // Throws the table's error, if it has one; `columns` name a NUL byte's column.
  void finish(const std::vector<std::string>& columns) {
    if (nul_)
      throw DatabaseError("table \"" + table_name_ + "\" row " + std::to_string(nul_->row + 1) + ": " +
                              columns.at(nul_->column) + " holds a NUL byte (after \"" + nul_->before +
                              "\"); a change table holds text without NUL bytes",
                          {}, table_name_);
    if (failure_) std::rethrow_exception(failure_);
    // The empty name lists the rows of '' as well when a NULL came first.
    if (null_name_ == kNoFile) return;
    const auto empty = std::find_if(run_.files.begin(), run_.files.end(), [&](const FileRows& file) {
      return &file != &run_.files[null_name_] && file.fname.empty();
    });
    if (empty != run_.files.end()) run_.files[null_name_].rows = empty->rows;
  }

 private:
  void add(std::vector<Value>& values, std::size_t row) {
    if (extra_.run && !selection_.selects(values.at(extra_.expect ? 5 : 4))) return;
    const std::size_t file = file_of(values[0], row);
    if (file == kNoFile) return;
    // A keyed row's line and item are 0 until its key is found.
    KeyedPart keyed = keyed_part(values, key_column(extra_), extra_.section.has_value());
    const std::int32_t line = keyed ? 0 : Field("line", values.at(1)).AsInteger();
    const std::int32_t item = keyed ? 0 : Field("item", values.at(2)).AsInteger();
    // A REAL goes into the file with the digits a double holds, never an exponent.
    ChangeRow& added = run_.files[file].rows.emplace_back(line, item, cell_text(values.at(3)),
                                                          extra_.expect ? cell_text(values.at(4)) : "");
    added.expect_number = extra_.expect && is_real(values.at(4));
    read_computed_columns(values, (extra_.expect ? 5 : 4) + (extra_.run ? 1 : 0), extra_, added);
    if (keyed) {
      added.set_keyed(std::move(keyed));
      run_.files[file].keyed_rows = true;
    }
  }

  // The file a row goes to, made at its first row; kNoFile for a NULL name,
  // whose rows no query for a name would find.
  std::size_t file_of(Value& name, std::size_t row) {
    const bool is_null = std::holds_alternative<std::monostate>(name);
    std::string fname = Field("fname", name).AsString();
    // A name no longer than one part may be needs no closer look.
    if (fname.size() > kLongestName)
      check_fname_length(fname, "table \"" + table_name_ + "\" row " + std::to_string(row + 1));
    // Each distinct value (NULL and '' are two) is one name.
    std::size_t& known = is_null ? null_name_ : text_names_.try_emplace(fname, kNoFile).first->second;
    if (known == kNoFile) {
      known = run_.files.size();
      run_.names.rows.push_back({std::move(name)});
      run_.files.push_back({std::move(fname), {}, {}});
    }
    return is_null ? kNoFile : known;
  }

  const std::string& table_name_;
  const OptionalColumns& extra_;
  RunSelection& selection_;
  RunRows& run_;
  std::unordered_map<std::string, std::size_t> text_names_;  // name text -> its file
  std::size_t null_name_ = kNoFile;
  std::size_t rows_ = 0;
  std::optional<NulByte> nul_;
  std::exception_ptr failure_;
};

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

// The run's rows of the query `sql`, as read. Throws DatabaseError for a
// row that cannot be a change row or the run asked for (RunSelectionError),
// ConversionError for a line or item that is no number.
RunRows rows_of(Provider& provider, const std::string& sql, const std::vector<std::string>& params,
                const std::string& table_name, const OptionalColumns& extra, const std::optional<std::string>& run_id) {
  RunSelection selection(table_name, extra.run.has_value(), run_id);
  RunRows run;
  run.names.columns = {"fname"};
  RowGrouper grouper(table_name, extra, selection, run);
  grouper.finish(provider.select_each(sql, params, [&](std::vector<Value>& row) { grouper.take(row); }));
  selection.finish();
  const auto by_place = [](const ChangeRow& a, const ChangeRow& b) {
    return a.line != b.line ? a.line < b.line : a.item < b.item;
  };
  // Tables are mostly written in file order: a sort moves every row.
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
    try {
      return rows_of(provider, run_rows_query(table_name, extra) + filter.sql, filter.params, table_name, extra,
                     run_id);
    } catch (const DatabaseError&) {
      // A row that is no change row, or no row of the run's own: said as a
      // read of the whole table says it, the rows numbered and the runs
      // listed being the table's.
    } catch (const ConversionError&) {
      // A line or item that is no number: the same.
    }
  }
  return rows_of(provider, run_rows_query(table_name, extra), {}, table_name, extra, run_id);
}

RowSet change_row_set(const FileRows& file) {
  RowSet set{{"line", "item", "cntnt"}, {}};
  // The key and section only where a row has them: a keyed row's line and
  // item count from its key, as the table gave them.
  const bool keyed = std::any_of(file.rows.begin(), file.rows.end(), [](const ChangeRow& row) { return row.keyed(); });
  if (keyed) set.columns.insert(set.columns.end(), {"key", "section"});
  set.rows.reserve(file.rows.size());
  for (const ChangeRow& row : file.rows) {
    if (!keyed) {
      set.rows.push_back({std::int64_t{row.line}, std::int64_t{row.item}, row.cntnt});
    } else if (row.keyed()) {
      set.rows.push_back({std::int64_t{row.keyed()->line}, std::int64_t{row.keyed()->item}, row.cntnt, row.keyed()->key,
                          row.keyed()->section});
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
    changes.push_back({row.line, row.item, utf8_to_utf16(row.cntnt), row.computed().reach});
  return changes;
}

}  // namespace kelvane
