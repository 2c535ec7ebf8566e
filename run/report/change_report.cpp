// Writing the change report.
#include "change_report.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "text_file_write.h"
#include "file_errors.h"
#include "file_system.h"
#include "posix_file.h"
#include "system_place.h"

namespace kelvane {
void refuse_output_path(const std::string& what, const std::string& path, const std::string& reason) {
  if (what == kOutputReport) throw ReportPathError(path, reason);
  throw OutputPathError(what, path, reason);
}

bool is_plain_number(std::string_view text) {
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at - from;
  };
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t mantissa = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E' || text[at] == 'd' || text[at] == 'D')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  return at == text.size();
}

std::string csv_field(std::string_view text) {
  // A spreadsheet takes a field that begins so for a formula; a quote in
  // front makes it text there. Numbers stay as they are: programs read the
  // report too.
  const bool formula_like = !text.empty() && std::string_view("=+-@\t\r").find(text.front()) !=
                                                 std::string_view::npos;
  if (formula_like && !is_plain_number(text)) return rfc4180_field("'" + std::string(text));
  return rfc4180_field(text);
}

std::string rfc4180_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

void write_report_csv(std::ostream& out, const RunRecord& record) {
  // A run with computed rows says where each value came from; others keep their columns.
  const bool bases = std::any_of(record.begin(), record.end(), [](const FileRecord& file) {
    return std::any_of(file.rows.begin(), file.rows.end(), [](const RowRecord& row) { return !row.base.empty(); });
  });
  // And one with keyed rows, the key each row found its line and item by.
  const bool keys = std::any_of(record.begin(), record.end(), [](const FileRecord& file) {
    return std::any_of(file.rows.begin(), file.rows.end(), [](const RowRecord& row) { return row.keyed != nullptr; });
  });
  out << kReportHeader << (bases ? ",base" : "") << (keys ? ",key" : "") << "\r\n";
  for (const FileRecord& file : record) {
    const std::string fname = csv_field(file.fname);
    for (const RowRecord& row : file.rows) {
      out << fname << ',' << row.line << ',' << row.item << ',' << csv_field(row.old_text) << ','
          << csv_field(row.new_text) << ',' << csv_field(outcome_text(row));
      if (bases) out << ',' << csv_field(row.base);
      if (keys) out << ',' << csv_field(row.keyed ? row.keyed->shown : "");
      out << "\r\n";
    }
  }
}

// What is there at an output's path, links followed: not a regular file, or
// reached through a place of the system, it is refused.
void check_output_target(const std::string& what, const std::string& path, FileSystem& files) {
  if (path == "-" || path.empty()) return;
  struct stat status {};
  // Through a link: /dev/stdout is one, and what it leads to is no file to
  // replace. A device is never replaced, also not /dev/null: a rename there
  // would leave a plain file where every program expects the device.
  const int error = files.status(path, status);
  if (error != 0 && error != ENOENT) throw_file_error(error, path, "cannot examine the place of the " + what);
  if (error == 0 && !S_ISREG(status.st_mode))
    refuse_output_path(what, path,
                       "is there and is not a regular file; the " + what +
                           " replaces only a regular file, never a device, a FIFO or a folder (give \"-\" "
                           "for standard output)");
  // A file there, or none yet, is no output either where the way to it
  // passes through /dev or /proc: /dev/stdout of a batch job leads on to
  // the job's output file, and a rename would put a plain file in place of
  // the link.
  if (const std::optional<std::filesystem::path> place = system_place_on_the_way(files, path)) {
    const bool streams = what == kOutputReport || what == kOutputCapture;
    refuse_output_path(what, path,
                       (place->string() == path ? std::string("is") : "leads to \"" + place->string() + "\", which is") +
                           " under /dev or /proc, a device or a stream of a process: the " + what +
                           " is never put there, also not by root (" +
                           (streams ? "give \"-\" for standard output" : "give a file's name") + ")");
  }
}

void write_change_report(const RunRecord& record, const std::string& path,
                         std::ostream& standard_output, FileSystem& files) {
  if (path == "-") {
    write_report_csv(standard_output, record);
    standard_output.flush();
    return;
  }
  check_report_target(path, files);
  std::ostringstream text;
  write_report_csv(text, record);
  // A report has no model to take permissions from: the umask decides, as
  // for any file a user's program writes.
  replace_with_text(files, path, text.view(), kOutputReport);
}

}  // namespace kelvane
