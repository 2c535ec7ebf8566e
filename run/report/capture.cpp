// Writing the capture from the plan of a run.
#include "capture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>

#include "file_errors.h"
#include "change_report.h"
#include "file_system.h"
#include "text_file_write.h"
#include "line_writer.h"
#include "posix_file.h"
#include "printable_text.h"

namespace kelvane {
namespace {

// A row the plan found its item for; an item is never empty. After a check
// every such row reads "not reached" until the run applies it. A row that
// fails on its `expect` found its item all the same: the capture holds the
// file as it is, whatever the table expected of it.
bool captured(const RowRecord& row) { return !row.text_before_run.empty(); }

// A keyed row's item, as the table gave it, for `item` of the file's line:
// a computed number's exponent is the item after the number's. None where
// that item has no keyed number of its own (the number before a key, counted
// leftwards, has its exponent on the key's side): then an ordinary row.
std::optional<std::int32_t> keyed_item(const RowRecord& row, std::int32_t item) {
  const std::int64_t given = std::int64_t{row.keyed->item} + item - row.item;
  if ((row.keyed->item > 0) != (given > 0) || given == 0) return std::nullopt;
  return static_cast<std::int32_t>(given);
}

// One captured item as a row of the capture: a keyed row's with its key, so
// that it finds its item again however the lines above it move.
std::string capture_row(const FileRecord& file, const RowRecord& row, std::int32_t item, const std::string& text,
                        bool keyed_columns) {
  const std::optional<std::int32_t> by_key = row.keyed ? keyed_item(row, item) : std::nullopt;
  const std::int32_t line = by_key ? row.keyed->line : row.line;
  std::string written = rfc4180_field(file.fname) + ',' + std::to_string(line) + ',' +
                        std::to_string(by_key ? *by_key : item) + ',' + rfc4180_field(text);
  if (keyed_columns)
    written += by_key ? ',' + rfc4180_field(row.keyed->key) + ',' + rfc4180_field(row.keyed->section) : ",,";
  return written + "\r\n";
}

}  // namespace

std::string capture_csv(const RunRecord& record) {
  // Keyed rows give the columns key and section; a table without them keeps its four.
  const bool keyed_columns = std::any_of(record.begin(), record.end(), [](const FileRecord& file) {
    return std::any_of(file.rows.begin(), file.rows.end(),
                       [](const RowRecord& row) { return captured(row) && row.keyed; });
  });
  std::string text = std::string(kCaptureHeader) + (keyed_columns ? ",key,section" : "") + "\r\n";
  for (const FileRecord& file : record) {
    for (const RowRecord& row : file.rows) {
      if (!captured(row)) continue;
      if (row.text_before_run_cut)
        throw CaptureError("cannot capture " + escape_control_bytes(file.fname) + " line " + std::to_string(row.line) +
                               " item " + std::to_string(row.item) +
                               ": the item is too long to be held whole; nothing was changed",
                           {file.fname, row.line, row.item});
      // A computed number is captured as the item rule reads it: a mantissa
      // and its exponent are rows of their own, so the capture applies again.
      if (!row.items_before_run.empty()) {
        for (const auto& [item, item_text] : row.items_before_run)
          text += capture_row(file, row, item, item_text, keyed_columns);
        continue;
      }
      text += capture_row(file, row, row.item, row.text_before_run, keyed_columns);
    }
  }
  return text;
}

std::vector<std::string> capture_gap_warnings(const RunRecord& record) {
  std::vector<std::string> warnings;
  for (const FileRecord& file : record)
    for (const RowRecord& row : file.rows)
      if (captured(row) && !row.capture_gap.empty())
        warnings.push_back("warning: --capture cannot give back " + escape_control_bytes(file.fname) +
                           " line " + std::to_string(row.line) + " item " + std::to_string(row.item) +
                           (row.keyed ? " (" + escape_control_bytes(row.keyed->shown) + ")" : "") + ": " +
                           row.capture_gap);
  return warnings;
}

void write_capture(const RunRecord& record, const std::string& path, std::ostream& standard_output,
                   FileSystem& files) {
  const std::string text = capture_csv(record);
  if (path == "-") {
    standard_output << text;
    standard_output.flush();
    return;
  }
  check_output_target(kOutputCapture, path, files);
  replace_with_text(files, path, text, kOutputCapture);
}

}  // namespace kelvane
