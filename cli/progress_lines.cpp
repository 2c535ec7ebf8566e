// The lines a run without a window prints while it goes.
#include "progress_lines.h"

#include <iostream>

#include "file_identity.h"
#include "printable_text.h"

namespace kelvane {

std::string file_line(const std::string& fname, std::size_t rows_applied, bool link_replaced) {
  std::string line = escape_control_bytes(fname) + ": " + std::to_string(rows_applied) +
                     (rows_applied == 1 ? " row" : " rows") + " applied";
  if (link_replaced && rows_applied > 0)
    line += " (the symbolic link is replaced by a file of its own; the file it named is unchanged)";
  return line;
}

void print_plan(const FileRecord& file, std::ostream& out) {
  for (const RowRecord& row : file.rows) out << plan_line(file, row) << '\n';
}

void print_plan(const RunRecord& record, std::ostream& out) {
  for (const FileRecord& file : record) print_plan(file, out);
}

std::size_t print_restored(const std::vector<RestoreOutcome>& outcomes, bool list_only, std::ostream& out,
                           bool quiet) {
  std::size_t restored = 0;
  for (const RestoreOutcome& outcome : outcomes) {
    if (!outcome.problem.empty()) continue;
    ++restored;
    if (!quiet) out << restore_line(outcome, list_only) << std::endl;
  }
  return restored;
}

// The table is read: from the check on, however many signals come, the run
// ends as the first asks, with its report and the stop's message.
void ProgressLines::names_read(const std::string&, const RowSet&) { signals_.allow_exit_at_once(false); }

void ProgressLines::rows_read(const std::vector<FileRows>& files) {
  done_.rows_read = true;
  // From here on files are written: a second signal must not cut a rewrite
  // short outside a wait.
  signals_.allow_exit_at_once(false);
  done_.file_count = files.size();
  // A linked table names the file its rows came from.
  const std::string source = connection_.provider().table_source(table_);
  if (!source.empty() && !quiet_) std::cerr << "kelvane: " << source << std::endl;
}

void ProgressLines::warned(const std::string& text) {
  if (!quiet_) RunObserver::warned(text);
}

void ProgressLines::file_started(std::size_t, std::size_t, const FileRows& file) {
  done_.begun.push_back({escape_control_bytes(file.fname), 0, file.rows.size()});
  link_replaced_ = replaces_link(file.fname, follow_symlinks_, files_);
}

void ProgressLines::file_finished(const std::string& fname, std::size_t rows_applied) {
  if (!done_.begun.empty()) done_.begun.back().rows_applied = rows_applied;
  if (!quiet_) std::cerr << file_line(fname, rows_applied, link_replaced_) << std::endl;
}

}  // namespace kelvane
