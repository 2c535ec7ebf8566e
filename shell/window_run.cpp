// The window's run controller: the run, dry run and restore, their change
// report, the grids' queries moved as the run goes, and the progress the
// band shows.
#include "window_run.h"

#include <iostream>

#include "error_report.h"
#include "keyed_rows.h"
#include "restore_run.h"
#include "run_plan.h"
#include "update_run.h"

namespace kelvane {

namespace {

// Keeps the names a read tells, for the grids to take when the read is over.
class NamesKept : public RunObserver {
 public:
  void names_read(const std::string&, const RowSet& names) override { this->names = names; }
  RowSet names;
};

}  // namespace

RunController::RunController(Connection& access_con, Query& hq1, Query& hq2, FileSystem& files, EventLoopWaits& waits,
                             WindowSteps steps, QObject* parent)
    : QObject(parent),
      access_con_(access_con),
      hq1_(hq1),
      hq2_(hq2),
      files_(files),
      waits_(waits),
      steps_(std::move(steps)) {}

bool RunController::go() {
  stop_requested_ = false;
  files_begun_.clear();
  file_count_ = 0;
  rows_total_ = 0;
  rows_done_before_file_ = 0;
  plan_.clear();
  if (request_.restore) {
    const bool list_only = request_.dry_run;
    session().restore([&](const std::vector<RestoreOutcome>& outcomes) {
      emit progress(list_only ? tr("restore checked: %1 files").arg(outcomes.size())
                              : tr("restore finished: %1 files").arg(outcomes.size()));
    });
    return true;
  }
  if (request_.dry_run) {
    session().dry_run([this](const RunRecord& plan) { show_plan(plan); });
    return true;
  }
  session().run();
  if (stop_requested_ && !every_row_applied(files_begun_, file_count_)) {
    emit progress(tr("run stopped: %1 of %2 rows done").arg(rows_done_before_file_).arg(rows_total_));
    return false;
  }
  emit progress(QString::fromStdString(run_done_text(files_begun_)));
  return true;
}

// The pause is the timer's: without one each file's rows go in one rewrite.
// A report that cannot be written after a failed run is reported after the
// run's own error.
RunSession RunController::session() {
  RunRequest request = request_;
  request.pause_milliseconds = waits_.pause_milliseconds();
  return {{access_con_, steps_.connect_database, [this] { return table_name(); }},
          std::move(request),
          files_,
          *this,
          waits_,
          std::cout,
          report_error};
}

// A dry run only shows: the file names above, the first file's plan below.
void RunController::show_plan(const RunRecord& plan) {
  plan_ = plan;
  hq1_.First();
  if (!plan_.empty()) {
    hq2_.open_rows(plan_row_set(plan_.front()));
    emit rows_shown(QString::fromStdString(plan_.front().fname));
  }
  emit progress(tr("dry run: nothing written; %1 problems found").arg(plan_problems(plan_).size()));
}

RowSet RunController::plan_rows_of_file(std::size_t row, const std::string& fname) {
  if (row < plan_.size()) return plan_row_set(plan_[row]);
  FileRows file = rows_of_file(row, fname);
  // Outside a run too, a keyed row shows the item its key names now.
  resolve_keyed_rows(file, {request_.template_folder, &files_});
  return plan_row_set(plan_file_rows(files_, file, request_.rewrite), PlanView::kNow);
}

// What the run read once is used again; only where it holds no rows for the
// file (after a restore, or a run that failed before reading them) is the
// table read, once, for all files.
FileRows RunController::rows_of_file(std::size_t row, const std::string& fname) {
  if (row >= run_files_.size() || run_files_[row].fname != fname) {
    run_files_ = read_run_rows(access_con_.provider(), run_table_, request_.run_id).files;
  }
  for (const FileRows& file : run_files_)
    if (file.fname == fname) return file;
  return {fname, {}, {}};
}

void RunController::show_files(const std::string& table) {
  plan_.clear();
  run_table_ = table;
  RunTable run_table{access_con_, steps_.connect_database, [&table] { return table; }};
  // The table as it is now, as the run will read it.
  open_table(run_table);
  // The rows are kept before the name list moves, so that the row list,
  // which follows it, finds them.
  NamesKept kept;
  run_files_ = read_change_table(run_table, table, request_, kept, files_);
  names_read(table, kept.names);
}

std::string RunController::table_name() {
  run_table_ = steps_.table_name();
  return run_table_;
}

void RunController::names_read(const std::string& table, const RowSet& names) {
  hq1_.set_sql_lines({file_name_query(table)});
  hq1_.open_rows(names);
  emit names_ready();
}

void RunController::rows_read(const std::vector<FileRows>& files) {
  run_files_ = files;
  rows_total_ = 0;
  rows_done_before_file_ = 0;
  for (const FileRows& file : files) rows_total_ += file.rows.size();
}

// The grids follow the run: the file in work is hq1's current row, and hq2
// holds its rows, read once, as its own query would have them.
void RunController::file_started(std::size_t file_number, std::size_t file_count, const FileRows& file) {
  hq1_.move_to(file_number - 1);
  hq2_.set_sql_lines(change_row_query(run_table_));
  hq2_.set_parameters({file.fname});
  hq2_.open_rows(change_row_set(file));
  files_begun_.push_back({file.fname, 0, file.rows.size()});
  file_count_ = file_count;
  emit rows_shown(QString::fromStdString(file.fname));
  progress_file_ =
      tr("file %1 of %2: %3").arg(file_number).arg(file_count).arg(QString::fromStdString(file.fname));
  tell_rows_done(0);
  // Without a pause the window's turns come once a file's rewrite is built;
  // it shows the file in work before that.
  if (!waits_.paced()) waits_.let_events_run();
}

void RunController::row_started(std::size_t row_number, std::size_t) {
  hq2_.move_to(row_number - 1);
  tell_rows_done(row_number - 1);
}

// The file's name may be long; the counts come last, so that the band,
// shortening in the middle, keeps them in view.
void RunController::tell_rows_done(std::size_t rows_done_in_file) {
  emit progress(tr("%1; %2 of %3 rows done")
                    .arg(progress_file_)
                    .arg(rows_done_before_file_ + rows_done_in_file)
                    .arg(rows_total_));
}

// hq2 rests on the last row applied, or, row by row, past it; hq1 moves on
// to the next file.
void RunController::file_finished(const std::string&, std::size_t rows_applied) {
  if (!files_begun_.empty()) files_begun_.back().rows_applied = rows_applied;
  tell_rows_done(rows_applied);
  rows_done_before_file_ += rows_applied;
  if (rows_applied > 0) {
    hq2_.move_to(rows_applied - 1);
    if (waits_.paced()) hq2_.Next();
  }
  hq1_.Next();
}

}  // namespace kelvane
