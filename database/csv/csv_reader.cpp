// libcsv reports values and record ends through callbacks; the line count
// comes from the line breaks it reports (every one, with CSV_REPALL_NL) and
// those inside quoted values. Records are handed out after each piece is
// parsed, never from inside libcsv's callbacks, so that an exception from
// the handler does not cross C code.
#include "csv_reader.h"

#include <csv.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "database_errors.h"

namespace kelvane {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kBufferGrowth = std::size_t{1} << 20;
// No value of a change table comes near this (a path has at most 4095
// bytes); without a bound, one endless value would be held whole, and again
// by SQLite, before anything could say what is wrong with it.
constexpr std::size_t kLongestValue = std::size_t{4} << 20;

// libcsv takes a realloc without context: the parser in work on this thread
// learns here that a value outgrew the bound, not the memory.
thread_local bool value_too_long = false;

void* bounded_realloc(void* block, std::size_t size) {
  if (size > kLongestValue + kBufferGrowth) {
    value_too_long = true;
    return nullptr;
  }
  return std::realloc(block, size);  // NOLINT(cppcoreguidelines-no-malloc): libcsv frees it
}

// Strict: a stray quote is an error rather than a guess at what was meant.
constexpr unsigned char kParserOptions =
    CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL | CSV_EMPTY_IS_NULL;

}  // namespace

class CsvRecordReader::Collector {
 public:
  explicit Collector(std::size_t kept_fields) : kept_fields_(kept_fields) {}

  static void on_field(void* bytes, std::size_t size, void* self) {
    static_cast<Collector*>(self)->field(static_cast<const char*>(bytes), size);
  }
  static void on_record_end(int terminator, void* self) { static_cast<Collector*>(self)->record_end(terminator); }

  std::size_t current_line() const { return line_; }
  std::vector<CsvRecord>& records() { return records_; }

 private:
  void field(const char* bytes, std::size_t size) {
    ++record_.field_count;
    if (!bytes) {
      if (record_.fields.size() < kept_fields_) record_.fields.emplace_back();
      return;
    }
    all_empty_ = false;
    if (record_.fields.size() < kept_fields_) record_.fields.emplace_back(std::string(bytes, size));
    breaks_inside_ += static_cast<std::size_t>(std::count(bytes, bytes + size, '\n'));
  }

  void record_end(int terminator) {
    if (!all_empty_) {
      record_.line = line_;
      records_.push_back(std::move(record_));
    }
    record_ = CsvRecord{};
    all_empty_ = true;
    line_ += breaks_inside_ + (terminator == '\n' ? 1 : 0);
    breaks_inside_ = 0;
  }

  std::size_t kept_fields_;
  std::size_t line_ = 1;
  std::size_t breaks_inside_ = 0;
  bool all_empty_ = true;
  CsvRecord record_;
  std::vector<CsvRecord> records_;
};

CsvRecordReader::CsvRecordReader(char delimiter, std::string label, std::size_t kept_fields,
                                 RecordHandler on_record)
    : parser_(std::make_unique<csv_parser>()),
      label_(std::move(label)),
      on_record_(std::move(on_record)),
      collector_(std::make_unique<Collector>(kept_fields)) {
  if (csv_init(parser_.get(), kParserOptions) != 0) throw DatabaseError("out of memory reading a CSV file");
  csv_set_delim(parser_.get(), static_cast<unsigned char>(delimiter));
  // libcsv grows a value's buffer by this much at a time (128 bytes by
  // default): a value of many MiB would be copied over and over.
  csv_set_blk_size(parser_.get(), kBufferGrowth);
  csv_set_realloc_func(parser_.get(), &bounded_realloc);
}

CsvRecordReader::~CsvRecordReader() { csv_free(parser_.get()); }

void CsvRecordReader::feed(std::string_view bytes) {
  if (!started_) {
    // The mark may arrive split over pieces: wait until three bytes are in.
    start_.append(bytes);
    if (start_.size() < kUtf8ByteOrderMark.size()) return;
    started_ = true;
    std::string_view first = start_;
    if (first.starts_with(kUtf8ByteOrderMark)) first.remove_prefix(kUtf8ByteOrderMark.size());
    parse(first);
    start_ = std::string();
    return;
  }
  parse(bytes);
}

void CsvRecordReader::parse(std::string_view bytes) {
  value_too_long = false;
  const std::size_t parsed = csv_parse(parser_.get(), bytes.data(), bytes.size(), &Collector::on_field,
                                       &Collector::on_record_end, collector_.get());
  if (parsed != bytes.size()) {
    const std::size_t line = 1 + breaks_before_piece_ +
                             static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + parsed, '\n'));
    if (csv_error(parser_.get()) == CSV_ENOMEM && value_too_long)
      throw DatabaseError(label_ + " line " + std::to_string(line) + ": a value longer than " +
                          std::to_string(kLongestValue >> 20) +
                          " MiB; the values of a change table are names and short texts");
    if (csv_error(parser_.get()) != CSV_EPARSE) throw DatabaseError(label_ + ": " + csv_strerror(csv_error(parser_.get())));
    throw DatabaseError(label_ + " line " + std::to_string(line) +
                        ": a quote inside an unquoted value, or text after a closing quote; put the "
                        "whole value in quotes and double every quote inside it");
  }
  breaks_before_piece_ += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  hand_out_records();
}

void CsvRecordReader::finish() {
  if (!started_) {
    started_ = true;
    parse(start_);
  }
  if (csv_fini(parser_.get(), &Collector::on_field, &Collector::on_record_end, collector_.get()) != 0) {
    throw DatabaseError(label_ + " line " + std::to_string(collector_->current_line()) +
                        ": a quoted value is not closed; add the closing quote");
  }
  hand_out_records();
}

void CsvRecordReader::hand_out_records() {
  std::vector<CsvRecord>& records = collector_->records();
  for (CsvRecord& record : records) on_record_(record);
  records.clear();
}

std::string field_count_problem(const CsvRecord& record, std::size_t columns) {
  if (record.field_count == columns) return {};
  return std::to_string(record.field_count) + " values where the header line names " + std::to_string(columns) +
         " columns; put a value that holds the delimiter in quotes";
}

}  // namespace kelvane
