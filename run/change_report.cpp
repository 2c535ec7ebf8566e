// Writing the change report.
#include "change_report.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>

#include "file_errors.h"
#include "file_system.h"
#include "line_writer.h"
#include "posix_file.h"
#include "temporary_file.h"

namespace kelvane {
namespace {

// Turns the record of a run into CSV and delivers it. For "-" the rows go straight to the given
// stream. Otherwise the text is built in memory, written to a temporary file beside the target and
// renamed over it, so an error before the rename leaves an existing report as it was. This
// constant is the noun used in the error messages.
const std::string kReport = "change report";

// A report has no model to take permissions from: the umask decides, as for
// any file a user's program writes.
mode_t report_mode() {
  // The mask can only be read by setting it, so the next call puts it back. A mask of 022 gives
  // 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string csv_field(std::string_view text) {
  // Text without a comma, quote or line break stays bare. Otherwise it is wrapped in quotes and
  // inner quotes are doubled: a "b" becomes "a ""b""".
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
    // Quoted once per file, as every row of the file repeats it.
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
  FileSystem& files = system_files();
  // In the target's own folder, so the rename stays within one file system: "out/r.csv" is first
  // written as "out/newr.csv".
  TemporaryFile temporary(files, target.parent_path() / ("new" + target.filename().string()));
  std::unique_ptr<WritableFile> file;
  // A leftover of that name is replaced, never written through.
  const int removed = files.remove(temporary.path());
  // ENOENT only means there was no leftover. Any other removal error is kept and nothing is
  // created.
  int error = removed == 0 || removed == ENOENT ? temporary.create(file) : removed;
  if (error == 0) error = file->set_mode(report_mode());
  if (error) throw_file_error(error, temporary.path(), "cannot create the " + kReport);
  LineWriter out(std::move(file), target, kReport);
  out.write(text.view());
  // Must come before the rename, so that a failed write throws while the target is still
  // untouched.
  out.commit();
  if ((error = files.rename(temporary.path(), target)))
    throw_file_error(error, target, "cannot write the " + kReport);
  temporary.renamed();
  (void)files.sync_folder(target.parent_path().empty() ? "." : target.parent_path());
}

}  // namespace kelvane
