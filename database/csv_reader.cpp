// libcsv reports values and record ends through callbacks; the line count
// comes from the line breaks it reports (every one, with CSV_REPALL_NL) and
// those inside quoted values.
#include "csv_reader.h"

#include <csv.h>

#include <algorithm>

#include "database_errors.h"

namespace kelvane {
namespace {

// Parses one whole CSV text in memory and returns its records in order. read_csv_records drops a
// byte-order mark, which would otherwise become part of the first value, then has libcsv call the
// static functions of RecordCollector. Values gather there until a record end closes them.
// csv_fini has to follow csv_parse, as it closes a last record that has no line break, and the
// records are taken only after that.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Strict: a stray quote is an error rather than a guess at what was meant.
constexpr unsigned char kParserOptions =
    CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL | CSV_EMPTY_IS_NULL;

class CsvParser {
 public:
  explicit CsvParser(char delimiter) {
    if (csv_init(&parser_, kParserOptions) != 0) throw DatabaseError("out of memory reading a CSV file");
    csv_set_delim(&parser_, static_cast<unsigned char>(delimiter));
  }
  ~CsvParser() { csv_free(&parser_); }
  // csv_parser points to a buffer that csv_free releases; a copy would release it twice.
  CsvParser(const CsvParser&) = delete;
  CsvParser& operator=(const CsvParser&) = delete;

  csv_parser* get() { return &parser_; }

 private:
  csv_parser parser_{};
};

class RecordCollector {
 public:
  static void on_field(void* bytes, std::size_t size, void* self) {
    static_cast<RecordCollector*>(self)->field(static_cast<const char*>(bytes), size);
  }
  static void on_record_end(int terminator, void* self) {
    static_cast<RecordCollector*>(self)->record_end(terminator);
  }

  std::size_t current_line() const { return line_; }
  std::vector<CsvRecord> take() { return std::move(records_); }

 private:
  void field(const char* bytes, std::size_t size) {
    // With CSV_EMPTY_IS_NULL a null pointer means an unquoted empty value; a quoted one comes with
    // a pointer and size 0.
    if (!bytes) {
      fields_.emplace_back();
      return;
    }
    fields_.emplace_back(std::string(bytes, size));
    breaks_inside_ += static_cast<std::size_t>(std::count(bytes, bytes + size, '\n'));
  }

  void record_end(int terminator) {
    const bool all_empty =
        std::all_of(fields_.begin(), fields_.end(), [](const auto& field) { return !field; });
    if (!all_empty) records_.push_back({line_, std::move(fields_)});
    fields_.clear();
    line_ += breaks_inside_ + (terminator == '\n' ? 1 : 0);
    breaks_inside_ = 0;
  }

  std::size_t line_ = 1;
  std::size_t breaks_inside_ = 0;
  std::vector<std::optional<std::string>> fields_;
  std::vector<CsvRecord> records_;
};

std::size_t line_at(std::string_view bytes, std::size_t offset) {
  return 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
}

}  // namespace

std::vector<CsvRecord> read_csv_records(std::string_view bytes, char delimiter, const std::string& label) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  CsvParser parser(delimiter);
  RecordCollector collector;
  const std::size_t parsed = csv_parse(parser.get(), bytes.data(), bytes.size(), &RecordCollector::on_field,
                                       &RecordCollector::on_record_end, &collector);
  if (parsed != bytes.size()) {
    if (csv_error(parser.get()) != CSV_EPARSE) throw DatabaseError(label + ": " + csv_strerror(csv_error(parser.get())));
    throw DatabaseError(label + " line " + std::to_string(line_at(bytes, parsed)) +
                        ": a quote inside an unquoted value, or text after a closing quote; put the "
                        "whole value in quotes and double every quote inside it");
  }
  // A value still open has not reached on_field, so current_line() is the line its record starts
  // on, not the last line of the text.
  if (csv_fini(parser.get(), &RecordCollector::on_field, &RecordCollector::on_record_end, &collector) != 0) {
    throw DatabaseError(label + " line " + std::to_string(collector.current_line()) +
                        ": a quoted value is not closed; add the closing quote");
  }
  return collector.take();
}

}  // namespace kelvane
