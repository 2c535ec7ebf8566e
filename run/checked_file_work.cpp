// The session's additions around the check before changing.
#include "checked_file_work.h"

#include "capture.h"
#include "table_warnings.h"

namespace kelvane {

// Duplicate rows are a "warning:", an empty table only a notice without that word. The flush puts
// the lines out before the check starts.
void say_table_warnings(const std::vector<FileRows>& files, const std::string& table_name,
                        std::ostream& out) {
  for (const std::string& warning : duplicate_row_warnings(files))
    out << "kelvane: warning: " << warning << '\n';
  for (const std::string& notice : empty_table_notice(files, table_name))
    out << "kelvane: " << notice << '\n';
  out.flush();
}

void write_capture_if_asked(const RunRecord& record, const RunOptions& options,
                            std::ostream& standard_output, std::ostream& warnings) {
  if (!options.capture_path.empty()) write_capture(record, options.capture_path, standard_output, warnings);
}

// The order matters: the warnings come first, so they are seen even if the check throws, and a
// throw also skips the capture. The capture reads the record of the work below, so it has to
// follow that check.
void CheckedFileWork::check(const std::vector<FileRows>& files) {
  say_table_warnings(files, driver_.table_name(), warnings_);
  work_.check(files);
  write_capture_if_asked(work_.record(), options_, standard_output_, warnings_);
}

}  // namespace kelvane
