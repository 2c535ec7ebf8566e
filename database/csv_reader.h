// Splitting the text of a CSV or TSV file into records with libcsv, keeping
// the line each record starts on for messages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

struct CsvRecord {
  std::size_t line = 0;  // where the record starts, counted from 1
  // Nothing for an unquoted empty value; "" for a quoted one.
  std::vector<std::optional<std::string>> fields;
};

// RFC 4180 quoting, CR LF or LF (a line break inside quotes belongs to the
// value), blanks around an unquoted value dropped, a UTF-8 byte-order mark
// at the start skipped. Blank lines and lines of empty values are left out.
// `label` names the file in messages; bad quoting throws DatabaseError
// "<label> line N: ...".
std::vector<CsvRecord> read_csv_records(std::string_view bytes, char delimiter, const std::string& label);

}  // namespace kelvane
