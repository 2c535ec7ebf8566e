// Writing the capture from the plan of a run.
#include "capture.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "file_errors.h"
#include "file_system.h"
#include "line_writer.h"
#include "posix_file.h"
#include "printable_text.h"
#include "temporary_file.h"

namespace kelvane {
namespace {

const std::string kCapture = "capture";

// Plain RFC 4180: the report's spreadsheet guard would change texts that
// the capture must give back exactly.
std::string field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// A row the plan found its item for; an item is never empty. After a check
// every such row reads "not reached" until the run applies it.
bool captured(const RowRecord& row) {
  return row.status != RowStatus::kFailed && !row.text_before_run.empty();
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The whole text to `target`, in one rename once it is flushed: the change
// report's way of replacing a file, kept in this one place.
void replace_whole_file(const std::filesystem::path& target, std::string_view text) {
  FileSystem& files = system_files();
  TemporaryFile temporary(files, target.parent_path() / ("new" + target.filename().string()));
  std::unique_ptr<WritableFile> file;
  const int removed = files.remove(temporary.path());
  int error = removed == 0 || removed == ENOENT ? temporary.create(file) : removed;
  if (error == 0) error = file->set_mode(new_file_mode());
  if (error) throw_file_error(error, temporary.path(), "cannot create the " + kCapture);
  LineWriter out(std::move(file), target, kCapture);
  out.write(text);
  out.commit();
  if ((error = files.rename(temporary.path(), target)))
    throw_file_error(error, target, "cannot write the " + kCapture);
  temporary.renamed();
  (void)files.sync_folder(target.parent_path().empty() ? "." : target.parent_path());
}

}  // namespace

std::string capture_csv(const RunRecord& record) {
  std::string text = std::string(kCaptureHeader) + "\r\n";
  for (const FileRecord& file : record) {
    for (const RowRecord& row : file.rows) {
      if (!captured(row)) continue;
      if (row.text_before_run_cut)
        throw CaptureError("cannot capture " + escape_control_bytes(file.fname) + " line " +
                           std::to_string(row.line) + " item " + std::to_string(row.item) +
                           ": the item is too long to be held whole; nothing was changed");
      text += field(file.fname) + ',' + std::to_string(row.line) + ',' + std::to_string(row.item) +
              ',' + field(row.text_before_run) + "\r\n";
    }
  }
  return text;
}

void write_capture(const RunRecord& record, const std::string& path,
                   std::ostream& standard_output) {
  const std::string text = capture_csv(record);
  if (path == "-") {
    standard_output << text;
    standard_output.flush();
    return;
  }
  replace_whole_file(path, text);
}

}  // namespace kelvane
