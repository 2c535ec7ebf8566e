// The unattended sequence without a window: the same options, connect and
// run as the window's, with sleeping waits, a line per file on stderr, and the
// exit status saying which step failed.
#include "headless_run.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>

#include "change_report.h"
#include "change_row.h"
#include "command_line.h"
#include "db_connect.h"
#include "design_values.h"
#include "error_report.h"
#include "plan_check_error.h"
#include "printable_text.h"
#include "restore_run.h"
#include "run_file_work.h"
#include "run_folder.h"
#include "run_plan.h"
#include "table_box_default.h"
#include "update_run.h"

namespace kelvane {
namespace {

// Sleeps; while another run has a file's turn, says so once on stderr.
class HeadlessWaits : public SleepWaits {
 public:
  using SleepWaits::SleepWaits;

  void wait_for_other_run(const std::filesystem::path& file) override {
    if (file != announced_) {
      std::cerr << "kelvane: waiting for another run on " << file.string() << std::endl;
      announced_ = file;
    }
    SleepWaits::wait_for_other_run(file);
  }

 private:
  std::filesystem::path announced_;
};

class HeadlessRun : public OptionTarget, public UpdateRunDriver {
 public:
  HeadlessRun() : table1_(access_con_, kDesignShownTable), hq1_(access_con_), hq2_(access_con_) {}

  void set_db_name(const std::string& path) override { db_name_ = path; }
  void set_t_lag(std::int32_t milliseconds) override {
    pause_ = std::chrono::milliseconds(milliseconds);
    waits_ = HeadlessWaits(pause_);
  }
  void set_table_name(const std::string& name) override {
    table_box_ = name;
    table1_.set_table_name(name);
  }
  void show_db_name() { database_box_ = db_name_; }
  void set_run_options(const RunOptions& options) { options_ = options; }
  void set_run_folder(const std::optional<std::filesystem::path>& folder) { run_folder_ = folder; }

  void connect_database() override {
    if (auto name = table_box_for_database(db_name_, database_box_, table_box_)) set_table_name(*name);
    db_connect(db_name_, database_box_, con_string_, access_con_, table1_);
  }

  // The run, and its report whichever way it ends.
  bool go() {
    RunFileWork work(waits_, options_.rewrite);
    work_ = &work;
    const bool ran = run_guarded([&] {
      if (run_folder_) folder_build_.emplace(options_.template_folder, *run_folder_);
      run_update(access_con_, hq1_, hq2_, *this);
      if (folder_build_ && !already_done_) folder_build_->place();
    });
    work_ = nullptr;
    return write_report(work.record()) && ran;
  }

  // Plans and prints; fails as the run would, having written nothing.
  bool dry_run() {
    RunRecord record;
    const bool read = run_guarded([&] { record = plan_run(read_change_table(access_con_, hq1_, *this), options_.rewrite); });
    // With the report on standard output, the report is the dry run's output.
    if (options_.report_path != "-")
      for (const FileRecord& file : record)
        for (const RowRecord& row : file.rows) std::cout << plan_line(file, row) << '\n';
    std::cout.flush();
    if (!write_report(record) || !read) return false;
    return run_guarded([&] {
      std::vector<std::string> problems = plan_problems(record);
      if (!problems.empty()) throw PlanCheckError(std::move(problems), record);
    });
  }

  bool restore() {
    HeadlessWaits no_pause(std::chrono::milliseconds(0));
    return run_guarded([&] {
      const auto outcomes = restore_files(read_file_names(access_con_, hq1_, *this), options_.dry_run, no_pause);
      for (const RestoreOutcome& outcome : outcomes)
        if (outcome.problem.empty())
          (options_.dry_run ? std::cout : std::cerr) << restore_line(outcome, options_.dry_run) << std::endl;
      check_restored(outcomes);
    });
  }

 private:
  std::string table_name() override { return table_box_; }
  std::optional<std::string> run_id() override { return options_.run_id; }
  bool follow_symlinks() override { return options_.rewrite.follow_symlinks; }
  void rows_read(const std::vector<FileRows>& files) override {
    if (folder_build_ && (already_done_ = folder_build_->already_done(files, options_.run_id))) {
      std::cout << escape_control_bytes(run_folder_->string()) << ": already done" << std::endl;
      return;
    }
    if (folder_build_) folder_build_->build(files);
    work_->check(files);
  }
  // A run folder found done is left as it is.
  bool stop_requested() override { return already_done_; }
  BackupMode backup_mode() override { return folder_build_ ? BackupMode::kNone : options_.backup; }
  bool one_pass() override { return pause_.count() == 0; }
  void apply_change(const ChangeRow& row) override {
    work_->apply_change(row);
  }
  void apply_rows(const FileRows& file) override { work_->apply_rows(file); }
  void file_started(std::size_t file_number, std::size_t, const std::string&, std::size_t) override {
    work_->file_started(file_number);
  }
  RewriteWaits& rewrite_waits() override { return waits_; }
  void file_finished(const std::string& fname, std::size_t rows_applied) override {
    std::cerr << escape_control_bytes(fname) << ": " << rows_applied << (rows_applied == 1 ? " row" : " rows")
              << " applied" << std::endl;
  }

  bool write_report(const RunRecord& record) {
    if (options_.report_path.empty()) return true;
    return run_guarded([&] { write_change_report(record, options_.report_path, std::cout); });
  }

  std::string db_name_ = "?";
  std::string database_box_ = kDesignDatabaseBox;
  std::string table_box_ = kDesignTableBox;
  std::string con_string_;
  std::chrono::milliseconds pause_{kDesignPauseMilliseconds};
  HeadlessWaits waits_{pause_};
  RunOptions options_;
  RunFileWork* work_ = nullptr;  // during go()
  std::optional<std::filesystem::path> run_folder_;  // -C DIR with --from
  std::optional<RunFolderBuild> folder_build_;     // during go()
  bool already_done_ = false;
  Connection access_con_;
  Table table1_;
  Query hq1_;
  Query hq2_;
};

}  // namespace

int run_without_window(const std::vector<std::string>& arguments,
                       const std::optional<std::filesystem::path>& run_folder) {
  HeadlessRun run;
  SequenceFlags flags;
  if (!run_guarded([&] { flags = apply_options(arguments, run); })) return kExitBadOption;
  run.show_db_name();
  run.set_run_options(flags.run);
  run.set_run_folder(run_folder);
  if (run_folder && (flags.run.dry_run || flags.run.restore)) {
    std::cerr << "kelvane: --from builds a new run folder: it does not go with --dry-run or --restore" << std::endl;
    return kExitBadOption;
  }
  if (!flags.auto_run) {
    std::cerr << "kelvane: nothing to run without a window: add GO (see kelvane --help)" << std::endl;
    return kExitBadOption;
  }
  if (!run_guarded([&] { run.connect_database(); })) return kExitRunFailed;
  bool done = false;
  if (flags.run.restore) done = run.restore();
  else if (flags.run.dry_run) done = run.dry_run();
  else done = run.go();
  return done ? kExitSuccess : kExitRunFailed;
}

}  // namespace kelvane
