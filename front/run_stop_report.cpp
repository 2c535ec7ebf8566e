// The words for a run that ended or stopped.
#include "run_stop_report.h"

namespace kelvane {
namespace {

std::string joined(const std::vector<std::string>& names) {
  if (names.empty()) return "none";
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string count_of(std::size_t count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::string count_of_files(std::size_t count) { return count_of(count, "file"); }

}  // namespace

std::string run_done_text(const std::vector<FileProgress>& files) {
  std::size_t rows = 0;
  for (const FileProgress& file : files) rows += file.rows_applied;
  // Every file begun got its backup before its first row.
  const std::string backups = files.empty() ? "" : "; .bak copies beside them";
  return count_of(files.size(), "file") + ", " + count_of(rows, "row") + " applied" + backups;
}

bool every_row_applied(const std::vector<FileProgress>& files, std::size_t file_count) {
  if (files.size() != file_count) return false;
  for (const FileProgress& file : files) {
    if (file.rows_applied != file.row_count) return false;
  }
  return true;
}

std::string stopped_run_report(const std::vector<FileProgress>& files, std::size_t file_count,
                               const std::string& run_folder) {
  std::string report = "The run stopped after the row in work, as asked.\n";
  // A stopped build is removed whole: no file of it is done, and no .bak
  // is made, since the template is never written.
  if (!run_folder.empty())
    return report + "The run folder " + run_folder + " is not placed: nothing of the build is kept, and the template is untouched.";
  std::vector<std::string> done;
  std::string part_done;
  for (const FileProgress& file : files) {
    if (file.rows_applied == file.row_count) {
      done.push_back(file.fname);
    } else {
      // Every row is applied whole, so the file is valid; its .bak copy
      // holds it as it was before the run.
      part_done = "Part done: " + file.fname + " (" + std::to_string(file.rows_applied) + " of " +
                  std::to_string(file.row_count) + " rows; the .bak copy holds the file as before).\n";
    }
  }
  report += "Done: " + joined(done) + ".\n" + part_done;
  const std::size_t not_begun = file_count > files.size() ? file_count - files.size() : 0;
  if (not_begun > 0) report += "Not begun: " + count_of_files(not_begun) + ".\n";
  report.pop_back();
  return report;
}

}  // namespace kelvane
