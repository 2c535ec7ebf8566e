// The run's file work with what a session adds around the check before
// changing: the warnings on the table (rows naming one item twice, a table
// with no rows) and the capture of the items before anything is changed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "run_file_work.h"
#include "run_options.h"
#include "run_record.h"
#include "run_rows.h"
#include "update_run.h"

namespace kelvane {

// Writes the table's warnings to `out`, one line each, "kelvane: " first.
void say_table_warnings(const std::vector<FileRows>& files, const std::string& table_name,
                        std::ostream& out);

// With --capture, writes the capture of `record` (a plan or a run's record
// before its first change), and to `warnings` what it cannot give back;
// nothing otherwise.
void write_capture_if_asked(const RunRecord& record, const RunOptions& options,
                            std::ostream& standard_output, std::ostream& warnings);

class CheckedFileWork : public FileWork {
 public:
  CheckedFileWork(RunFileWork& work, const RunOptions& options, UpdateRunDriver& driver,
                  std::ostream& warnings, std::ostream& standard_output)
      : work_(work),
        options_(options),
        driver_(driver),
        warnings_(warnings),
        standard_output_(standard_output) {}

  // The warnings, the check, then the capture: after a check that passed,
  // before the first change. (A dry run captures a table with failing rows
  // too; those rows have no line.)
  void check(const std::vector<FileRows>& files) override;
  void file_started(std::size_t file_number) override { work_.file_started(file_number); }
  void apply_change(const ChangeRow& row) override { work_.apply_change(row); }
  void apply_rows(const FileRows& file) override { work_.apply_rows(file); }
  RewriteWaits& waits() override { return work_.waits(); }

 private:
  RunFileWork& work_;
  const RunOptions& options_;
  UpdateRunDriver& driver_;
  std::ostream& warnings_;
  std::ostream& standard_output_;
};

}  // namespace kelvane
