// What a run without a window says while it goes, on stderr: the file a
// linked table's rows come from, a line per file with the rows applied, the
// table's warnings (none of them with -q); and the dry run's and the
// restore's lines. It keeps what the run did to its files, for the summary
// and a stop's report.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "connection.h"
#include "file_system.h"
#include "restore_run.h"
#include "run_observer.h"
#include "run_record.h"
#include "run_stop_report.h"
#include "stop_signals.h"

namespace kelvane {

// A finished file's line: "crop.par: 2 rows applied", and what became of
// a symbolic link the rewrite replaced. Control bytes are written out.
std::string file_line(const std::string& fname, std::size_t rows_applied, bool link_replaced);

// The dry run's lines, one per row.
void print_plan(const RunRecord& record, std::ostream& out);
void print_plan(const FileRecord& file, std::ostream& out);

// The restore's line for each file that was (or would be) restored; the
// others are the error's. Returns how many there were.
std::size_t print_restored(const std::vector<RestoreOutcome>& outcomes, bool list_only, std::ostream& out,
                           bool quiet);

// What the run did to its files so far.
struct FilesDone {
  bool rows_read = false;  // false: a run folder done before, where nothing ran
  std::size_t file_count = 0;       // every file of the table
  std::vector<FileProgress> begun;  // in run order
};

class ProgressLines : public RunObserver {
 public:
  // `table`: the table the run reads, whose source a linked one names;
  // `files`: the run's file system, which says whether a file is a link.
  ProgressLines(StopSignals& signals, bool quiet, bool follow_symlinks, Connection& connection, std::string table,
                FileSystem& files)
      : signals_(signals),
        quiet_(quiet),
        follow_symlinks_(follow_symlinks),
        connection_(connection),
        table_(std::move(table)),
        files_(files) {}

  const FilesDone& done() const { return done_; }

  void names_read(const std::string& table, const RowSet& names) override;
  void rows_read(const std::vector<FileRows>& files) override;
  void warned(const std::string& text) override;
  bool stop_requested() override { return signals_.count() > 0; }
  void file_started(std::size_t file_number, std::size_t file_count, const FileRows& file) override;
  void file_finished(const std::string& fname, std::size_t rows_applied) override;

 private:
  StopSignals& signals_;
  bool quiet_;
  bool follow_symlinks_;
  Connection& connection_;
  std::string table_;
  FileSystem& files_;
  FilesDone done_;
  bool link_replaced_ = false;  // the file in work is a link the rewrite replaces
};

}  // namespace kelvane
