// What a run says about its files: when it ended, what was applied; when it
// stopped on the user's request, the files it finished, the one it left
// between two rows, and how many it never began.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kelvane {

struct FileProgress {
  std::string fname;
  std::size_t rows_applied = 0;
  std::size_t row_count = 0;
};

// True when every file of the table was begun and finished: a stop asked
// for during the last row came too late to leave anything undone.
bool every_row_applied(const std::vector<FileProgress>& files, std::size_t file_count);

// The band's words after a run: "3 files, 8 rows applied; .bak copies
// beside them". `files`: the files the run began, in order.
std::string run_done_text(const std::vector<FileProgress>& files);

// `files`: the files the run began, in order; `file_count`: all files of the
// table; `run_folder`: with --from, the run folder being built (its files
// go with it), else empty.
std::string stopped_run_report(const std::vector<FileProgress>& files, std::size_t file_count,
                               const std::string& run_folder = "");

}  // namespace kelvane
