// Writing the capture from the plan of a run.
#include "capture.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>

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

}  // namespace

std::string capture_csv(const RunRecord& record) {
  std::string text = std::string(kCaptureHeader) + "\r\n";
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
          text += rfc4180_field(file.fname) + ',' + std::to_string(row.line) + ',' + std::to_string(item) + ',' +
                  rfc4180_field(item_text) + "\r\n";
        continue;
      }
      text += rfc4180_field(file.fname) + ',' + std::to_string(row.line) + ',' + std::to_string(row.item) +
              ',' + rfc4180_field(row.text_before_run) + "\r\n";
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
                           " line " + std::to_string(row.line) + " item " + std::to_string(row.item) + ": " +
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
