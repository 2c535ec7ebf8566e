// The change rows of a whole run, read from the table in one query and
// grouped by file, so that the cost of reading does not grow with the number
// of files times the number of rows (a table without an index on fname would
// be scanned once per file otherwise).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "computed_row.h"
#include "keyed_row.h"
#include "line_change.h"
#include "provider.h"
#include "row_set.h"

namespace kelvane {

// What few rows carry: kept apart from the row, so that a run of a million
// plain rows holds each in a few words rather than a few hundred bytes.
struct RareRowFields {
  // The optional columns op, param and format, and the text they compute.
  ComputedRow computed;
  // The optional columns key and section.
  KeyedPart keyed;
};

// One change row as the table holds it: the run's one row type, from the
// read to the record. The rewrite takes it as a LineChange.
struct ChangeRow {
  ChangeRow() = default;
  ChangeRow(const ChangeRow& other);
  ChangeRow& operator=(const ChangeRow& other);
  ChangeRow(ChangeRow&&) noexcept = default;
  ChangeRow& operator=(ChangeRow&&) noexcept = default;
  ~ChangeRow() = default;
  // Spelt out so that a row written without `expect` needs no placeholder.
  ChangeRow(std::int32_t at_line, std::int32_t at_item, std::string new_text,
          std::string expected = {})
      : line(at_line), item(at_item), cntnt(std::move(new_text)), expect(std::move(expected)) {}

  std::int32_t line = 0;
  std::int32_t item = 0;
  std::string cntnt;  // UTF-8
  // The optional column `expect`: the text the row expects to replace, in the
  // file as it was before the run; empty (or NULL, or no such column) checks
  // nothing.
  std::string expect;
  // The expect is a REAL: compared as a number with the item's text read as
  // one, rather than as text.
  bool expect_number = false;

  // The computed row's columns and results; all empty for a plain row.
  const ComputedRow& computed() const;
  // The same, to be written: made on first use.
  ComputedRow& computed_to_set();
  // The optional columns key and section, for a row with a key: line and
  // item above are then the ones the key resolves to (0 until it does).
  // Null for a row without a key.
  const KeyedPart& keyed() const;
  void set_keyed(KeyedPart keyed);

 private:
  std::unique_ptr<RareRowFields> rare_;  // null for a row with none of them
};

// The rows of one file, in the order the run applies them.
struct FileRows {
  std::string fname;
  std::vector<ChangeRow> rows;
  // Why the file must not be rewritten, found from the run's other names
  // (it is another file's backup, or the table); empty when nothing is.
  std::string problem;
  // Its computed rows read their base from the file itself, which has no
  // pristine copy yet: the run makes one before the file's first change.
  bool makes_pristine = false;
  // Some rows name their value by key: they are in the table's order until
  // their keys are found (resolve_keyed_rows), then in the order of the rest.
  bool keyed_rows = false;
};

// The one query that reads every row a run applies: a plain scan, with
// neither "distinct" nor "order by", whose cost is that of reading the table.
// The columns a change table may have besides fname, line, item and cntnt,
// as the table spells them.
struct OptionalColumns {
  std::optional<std::string> expect;  // the text a row expects to replace
  std::optional<std::string> run;     // the run a row belongs to
  std::optional<std::string> op;      // how a row computes its text
  std::optional<std::string> param;   // the name of its value
  std::optional<std::string> format;  // the printf conversion it is written with
  std::optional<std::string> key;      // the name a keyed row finds its value by
  std::optional<std::string> section;  // the part of the file the name stands in
};

// With `extra`, the columns named there are read as well: expect fifth, then
// the run, op, param, format, key and section.
std::string run_rows_query(const std::string& table_name, const OptionalColumns& extra = {});

// What one read of the table gives a run.
struct RunRows {
  // The distinct fname values in the order of their first row, as the name
  // query lists them; the name grid shows these.
  RowSet names;
  // For each name, that file's rows ordered by line, then item (rows alike
  // in both keep the table's order). A row whose fname is NULL belongs to no
  // file, as a query for a name never matches NULL.
  std::vector<FileRows> files;
};

// Reads the rows of `table_name` once, with the column `expect` (in any
// case) where the table has one. A line or item that is not a whole number
// throws ConversionError naming the value, before any file is touched.
// A table with a run column gives the rows of run `run_id` and the rows
// every run shares; RunSelectionError when the two do not fit (see
// RunSelection).
RunRows read_run_rows(Provider& provider, const std::string& table_name,
                      const std::optional<std::string>& run_id = std::nullopt);

// The table's run column as it spells it, if it has one; reads no row.
std::optional<std::string> table_run_column(Provider& provider, const std::string& table_name);

// The rows of one file as the change-row grid shows them: line, item, cntnt.
RowSet change_row_set(const FileRows& file);

// The rows of one file as the rewrite and the plan take them, their texts
// made UTF-16.
std::vector<LineChange> line_changes(const FileRows& file);

}  // namespace kelvane
