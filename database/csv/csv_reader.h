// Splitting the text of a CSV or TSV file into records with libcsv, keeping
// the line each record starts on for messages. The text comes in pieces, so
// a large file is never held whole.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct csv_parser;  // libcsv's, kept out of this header

namespace kelvane {

struct CsvRecord {
  std::size_t line = 0;  // where the record starts, counted from 1
  // Nothing for an unquoted empty value; "" for a quoted one. At most the
  // reader's `kept_fields` of them: a hostile line of commas must not cost
  // memory per comma.
  std::vector<std::optional<std::string>> fields;
  std::size_t field_count = 0;  // every value of the record, kept or not
};

// What is wrong with a record that holds another number of values than the
// header line names columns, worded alike for every file read as CSV (a
// change table, a values file); empty when the numbers agree. A value cut
// at a decimal comma is the common cause.
std::string field_count_problem(const CsvRecord& record, std::size_t columns);

// RFC 4180 quoting, CR LF or LF (a line break inside quotes belongs to the
// value), blanks around an unquoted value dropped, a UTF-8 byte-order mark
// at the start skipped. Blank lines and lines of empty values are left out.
// `label` names the file in messages; bad quoting throws DatabaseError
// "<label> line N: ...".
class CsvRecordReader {
 public:
  using RecordHandler = std::function<void(CsvRecord&)>;

  CsvRecordReader(char delimiter, std::string label, std::size_t kept_fields, RecordHandler on_record);
  ~CsvRecordReader();
  CsvRecordReader(const CsvRecordReader&) = delete;
  CsvRecordReader& operator=(const CsvRecordReader&) = delete;

  // The next piece of the text; records it completes go to the handler.
  void feed(std::string_view bytes);
  // The end of the text: the last record, if it has no line break.
  void finish();

 private:
  class Collector;

  void parse(std::string_view bytes);
  void hand_out_records();

  std::unique_ptr<csv_parser> parser_;
  std::string label_;
  RecordHandler on_record_;
  std::unique_ptr<Collector> collector_;
  std::string start_;  // the first bytes, until a byte-order mark can be told
  bool started_ = false;
  std::size_t breaks_before_piece_ = 0;
};

}  // namespace kelvane
