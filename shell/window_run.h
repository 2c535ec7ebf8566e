// The run as the window drives it: the run session's run, dry run or restore
// on the window's connection, with what the run reports shown on the grids
// (the name list in hq1, the rows of the file in work in hq2, their current
// rows the file and row in work) and told by signals, so that the window
// only shows them.
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "connection.h"
#include "event_loop_waits.h"
#include "file_system.h"
#include "query.h"
#include "run_observer.h"
#include "run_record.h"
#include "run_request.h"
#include "run_rows.h"
#include "run_session.h"
#include "run_stop_report.h"

namespace kelvane {

class RunController : public QObject, private RunObserver {
  Q_OBJECT

 public:
  // The window's share of a run's first steps.
  struct WindowSteps {
    std::function<void()> connect_database;   // "db connect"; throws when it fails
    std::function<std::string()> table_name;  // the table box's text
  };

  // Every run goes through `files`, which the window picks once.
  RunController(Connection& access_con, Query& hq1, Query& hq2, FileSystem& files, EventLoopWaits& waits,
                WindowSteps steps, QObject* parent = nullptr);

  // --dry-run, --restore, --backup=, --report= as the command line gave them.
  void set_request(const RunRequest& request) { request_ = request; }
  const RunRequest& request() const { return request_; }
  // What the window's run list and dry-run box say, over the command line.
  void set_run_id(const std::optional<std::string>& run_id) { request_.run_id = run_id; }
  void set_dry_run(bool dry_run) { request_.dry_run = dry_run; }

  // Runs what the request asks for through a run session: a restore, a dry
  // run, or the run with its change report written however it ends. Throws
  // what a step throws. False when a stop left rows undone.
  bool go();
  // Ends the run in work after the row in work, where every file is whole.
  void request_stop() { stop_requested_ = true; }
  bool stop_requested() override { return stop_requested_; }
  // What a stopped run did and left undone, in words for the user.
  std::string stopped_report() const { return stopped_run_report(files_begun_, file_count_); }

  // The file names of the run the request selects in `table` onto hq1, as a
  // run would list them, their rows kept for the row grid; connects first
  // where the connection is closed.
  void show_files(const std::string& table);

  // The change rows of the file on row `row` of the name list, as hq2 shows
  // them: a dry run's plan as it was made; otherwise planned against the
  // file as it is now, so that "now" shows each item's text or the row's
  // problem.
  RowSet plan_rows_of_file(std::size_t row, const std::string& fname);

 signals:
  // The name query is open in hq1: the name grid switches to it.
  void names_ready();
  // hq2 holds the rows of `fname`.
  void rows_shown(const QString& fname);
  // What the band says: the file and row in work, or how the run ended.
  void progress(const QString& text);

 private:
  RunSession session();
  void show_plan(const RunRecord& plan);
  FileRows rows_of_file(std::size_t row, const std::string& fname);
  std::string table_name();
  // The band's words while a file is in work: the file, then how many rows of
  // all the run's rows are done.
  void tell_rows_done(std::size_t rows_done_in_file);

  // RunObserver
  void names_read(const std::string& table, const RowSet& names) override;
  void rows_read(const std::vector<FileRows>& files) override;
  void file_started(std::size_t file_number, std::size_t file_count, const FileRows& file) override;
  void row_started(std::size_t row_number, std::size_t row_count) override;
  void file_finished(const std::string& fname, std::size_t rows_applied) override;

  Connection& access_con_;
  Query& hq1_;
  Query& hq2_;
  FileSystem& files_;
  EventLoopWaits& waits_;
  WindowSteps steps_;
  RunRequest request_;
  bool stop_requested_ = false;
  // The table the last run read.
  std::string run_table_;
  // The last run's rows, read once, by file in the name list's order; after
  // a dry run, its plan.
  std::vector<FileRows> run_files_;
  RunRecord plan_;
  // The files the run in work has begun, for the report when it is stopped.
  std::vector<FileProgress> files_begun_;
  std::size_t file_count_ = 0;
  // Rows of the whole run, and those done in the files before the one in work.
  std::size_t rows_total_ = 0;
  std::size_t rows_done_before_file_ = 0;
  QString progress_file_;  // the file in work, in words
};

}  // namespace kelvane
