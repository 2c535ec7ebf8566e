// The window's run controller: the run, dry run and restore over hq1 and
// hq2, their change report, and the progress the band shows.
#include "window_run.h"

#include <iostream>

#include "change_report.h"
#include "error_report.h"
#include "plan_check_error.h"
#include "restore_run.h"
#include "run_plan.h"

namespace kelvane {

RunController::RunController(Connection& access_con, Query& hq1, Query& hq2, EventLoopWaits& waits,
                             WindowSteps steps, QObject* parent)
    : QObject(parent), access_con_(access_con), hq1_(hq1), hq2_(hq2), waits_(waits), steps_(std::move(steps)) {}

bool RunController::go() {
  stop_requested_ = false;
  files_begun_.clear();
  file_count_ = 0;
  plan_.clear();
  if (options_.restore) {
    restore_files();
    return true;
  }
  if (options_.dry_run) {
    show_plan();
    return true;
  }
  run_files();
  if (stop_requested_ && !every_row_applied(files_begun_, file_count_)) {
    emit progress(tr("run stopped"));
    return false;
  }
  emit progress(QString::fromStdString(run_done_text(files_begun_)));
  return true;
}

// The run, with its change report written however it ends.
void RunController::run_files() {
  RunFileWork work(waits_, options_.rewrite);
  work_ = &work;
  try {
    run_update(access_con_, hq1_, hq2_, *this);
  } catch (...) {
    work_ = nullptr;
    write_report(work.record());
    throw;
  }
  work_ = nullptr;
  write_report(work.record());
}

// A dry run only shows: the file names above, the first file's plan below.
void RunController::show_plan() {
  run_files_ = read_change_table(access_con_, hq1_, *this);
  plan_ = plan_run(run_files_, options_.rewrite);
  write_report(plan_);
  hq1_.First();
  if (!plan_.empty()) {
    hq2_.open_rows(plan_row_set(plan_.front()));
    emit rows_shown(QString::fromStdString(plan_.front().fname));
  }
  std::vector<std::string> problems = plan_problems(plan_);
  emit progress(tr("dry run: nothing written; %1 problems found").arg(problems.size()));
  if (!problems.empty()) throw PlanCheckError(std::move(problems), plan_);
}

void RunController::restore_files() {
  const bool list_only = options_.dry_run;
  const auto outcomes = kelvane::restore_files(read_file_names(access_con_, hq1_, *this), list_only, waits_);
  emit progress(list_only ? tr("restore checked: %1 files").arg(outcomes.size())
                          : tr("restore finished: %1 files").arg(outcomes.size()));
  check_restored(outcomes);
}

void RunController::write_report(const RunRecord& record) {
  if (options_.report_path.empty()) return;
  run_guarded([&] { write_change_report(record, options_.report_path, std::cout); });
}

RowSet RunController::plan_rows_of_file(std::size_t row, const std::string& fname) {
  if (row < plan_.size()) return plan_row_set(plan_[row]);
  return plan_row_set(plan_file_rows(rows_of_file(row, fname), options_.rewrite), PlanView::kNow);
}

// What the run read once is used again; only where it holds no rows for the
// file (after a restore, or a run that failed before reading them) is the
// table read, once, for all files.
FileRows RunController::rows_of_file(std::size_t row, const std::string& fname) {
  if (row >= run_files_.size() || run_files_[row].fname != fname) {
    run_files_ = read_run_rows(access_con_.provider(), run_table_).files;
  }
  for (const FileRows& file : run_files_)
    if (file.fname == fname) return file;
  return {fname, {}};
}

std::string RunController::table_name() {
  run_table_ = steps_.table_name();
  return run_table_;
}

void RunController::rows_read(const std::vector<FileRows>& files) {
  run_files_ = files;
  work_->check(files);
}

void RunController::apply_change(const ChangeRow& row) { work_->apply_change(row); }

void RunController::apply_rows(const FileRows& file) { work_->apply_rows(file); }

void RunController::file_started(std::size_t file_number, std::size_t file_count, const std::string& fname,
                                 std::size_t row_count) {
  work_->file_started(file_number);
  files_begun_.push_back({fname, 0, row_count});
  file_count_ = file_count;
  emit rows_shown(QString::fromStdString(fname));
  progress_file_ = tr("file %1 of %2: %3").arg(file_number).arg(file_count).arg(QString::fromStdString(fname));
  emit progress(progress_file_);
  // Without a pause the window's turns come once a file's rewrite is built;
  // it shows the file in work before that.
  if (one_pass()) waits_.let_events_run();
}

void RunController::row_started(std::size_t row_number, std::size_t row_count) {
  emit progress(tr("%1, row %2 of %3").arg(progress_file_).arg(row_number).arg(row_count));
}

void RunController::file_finished(const std::string&, std::size_t rows_applied) {
  if (!files_begun_.empty()) files_begun_.back().rows_applied = rows_applied;
}

}  // namespace kelvane
