// Writing the change report.
#include "change_report.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <system_error>

#include "file_errors.h"
#include "line_writer.h"
#include "posix_file.h"

namespace kelvane {
namespace {

const std::string kReport = "change report";

// The temporary report: removed unless it was renamed into place.
class TemporaryReport {
 public:
  // Only keeps the path; the file itself appears with create().
  explicit TemporaryReport(std::filesystem::path path) : path_(std::move(path)) {}
  // A copy would remove the same path a second time.
  TemporaryReport(const TemporaryReport&) = delete;
  TemporaryReport& operator=(const TemporaryReport&) = delete;
  // Also runs while an exception from writing or renaming unwinds, so a failed report leaves no
  // partial file behind.
  ~TemporaryReport() {
    if (!renamed_) remove_quietly(path_);
  }

  UniqueFd create() {
    // Unlike a parameter file's copy, a report has no model: the umask decides.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw_file_error(errno, path_, "cannot create the change report");
    return UniqueFd(fd);
  }

  void rename_to(const std::filesystem::path& target) {
    if (const int error = rename_file(path_, target)) throw_file_error(error, target, "cannot write the change report");
    // Set only after the rename succeeded; until then the destructor still removes the temporary.
    renamed_ = true;
    // A bare name such as "report.csv" has an empty parent path, so "." stands for its folder.
    sync_folder_quietly(target.parent_path().empty() ? "." : target.parent_path());
  }

 private:
  std::filesystem::path path_;
  bool renamed_ = false;
};

}  // namespace

// Quotes a field only when it needs it: a,"b" becomes "a,""b""", while plain or empty text goes
// out unchanged.
std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

void write_report_csv(std::ostream& out, const RunRecord& record) {
  out << kReportHeader << "\r\n";
  for (const FileRecord& file : record) {
    // The name is the same for all rows of a file, so it is quoted once. A file without rows adds
    // no line.
    const std::string fname = csv_field(file.fname);
    for (const RowRecord& row : file.rows) {
      out << fname << ',' << row.line << ',' << row.item << ',' << csv_field(row.old_text) << ','
          << csv_field(row.new_text) << ',' << csv_field(outcome_text(row)) << "\r\n";
    }
  }
}

void write_change_report(const RunRecord& record, const std::string& path,
                         std::ostream& standard_output) {
  if (path == "-") {
    write_report_csv(standard_output, record);
    standard_output.flush();
    return;
  }
  const std::filesystem::path target(path);
  std::ostringstream text;
  write_report_csv(text, record);
  // The temporary sits beside the target, which keeps the rename within one folder:
  // "out/report.csv" is first written as "out/newreport.csv".
  TemporaryReport temporary(target.parent_path() / ("new" + target.filename().string()));
  LineWriter out(temporary.create(), target, kReport);
  out.write(text.view());
  // Comes before the rename, so that a commit that throws leaves an older report at the target
  // untouched.
  out.commit();
  temporary.rename_to(target);
}

}  // namespace kelvane
