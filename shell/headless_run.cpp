// The unattended sequence without a window: the same options, connect and
// run as the window's, with sleeping waits, a line per file on stderr, and the
// exit status saying which step failed.
#include "headless_run.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>

#include "command_line.h"
#include "db_connect.h"
#include "design_values.h"
#include "error_report.h"
#include "file_identity.h"
#include "printable_text.h"
#include "run_plan.h"
#include "run_session.h"
#include "table_box_default.h"
#include "usage.h"
#include "verify_command.h"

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
  // A run folder is entered once the table is read; the database's path,
  // taken from the starting folder, is made whole first, for what the run
  // reads or records of it later.
  void hold_database_path() {
    if (db_name_ != "?") db_name_ = std::filesystem::absolute(db_name_).string();
    database_box_ = std::filesystem::absolute(database_box_).string();
  }
  void set_run_options(const RunOptions& options) { options_ = options; }
  void set_arguments(const std::vector<std::string>& arguments) { arguments_ = arguments; }

  void connect_database() override {
    if (auto name = table_box_for_database(db_name_, database_box_, table_box_)) set_table_name(*name);
    db_connect(db_name_, database_box_, con_string_, access_con_, table1_);
  }

  // The run, and its report whichever way it ends.
  bool go() {
    return run_guarded([&] { session(waits_).run(); });
  }

  // Plans and prints; fails as the run would, having written nothing.
  bool dry_run() {
    return run_guarded([&] {
      session(waits_).dry_run([&](const RunRecord& record) {
        // With the report on standard output, the report is the dry run's output.
        if (options_.report_path != "-")
          for (const FileRecord& file : record)
            for (const RowRecord& row : file.rows) std::cout << plan_line(file, row) << '\n';
        std::cout.flush();
      });
    });
  }

  bool restore() {
    HeadlessWaits no_pause(std::chrono::milliseconds(0));
    return run_guarded([&] {
      session(no_pause).restore([&](const std::vector<RestoreOutcome>& outcomes) {
        for (const RestoreOutcome& outcome : outcomes)
          if (outcome.problem.empty())
            (options_.dry_run ? std::cout : std::cerr) << restore_line(outcome, options_.dry_run) << std::endl;
      });
    });
  }

 private:
  RunSession session(RewriteWaits& waits) {
    RunSession session({access_con_, hq1_, hq2_}, *this, waits, options_, pause_.count() == 0, std::cout,
                       report_error);
    session.set_manifest_origin({kVersion, arguments_});
    return session;
  }

  std::string table_name() override { return table_box_; }
  std::optional<std::string> run_id() override { return options_.run_id; }
  bool follow_symlinks() override { return options_.rewrite.follow_symlinks; }
  void file_started(std::size_t, std::size_t, const std::string& fname, std::size_t) override {
    link_replaced_ = replaces_link(fname, options_.rewrite.follow_symlinks);
  }
  void file_finished(const std::string& fname, std::size_t rows_applied) override {
    std::cerr << escape_control_bytes(fname) << ": " << rows_applied << (rows_applied == 1 ? " row" : " rows")
              << " applied"
              << (link_replaced_ && rows_applied > 0
                      ? " (the symbolic link is replaced by a file of its own; the file it named is unchanged)"
                      : "")
              << std::endl;
  }

  std::string db_name_ = "?";
  std::string database_box_ = kDesignDatabaseBox;
  std::string table_box_ = kDesignTableBox;
  std::string con_string_;
  std::chrono::milliseconds pause_{kDesignPauseMilliseconds};
  HeadlessWaits waits_{pause_};
  RunOptions options_;
  bool link_replaced_ = false;  // the file in work is a link the rewrite replaces
  std::vector<std::string> arguments_;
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
  if (run_folder) {
    run.hold_database_path();
    flags.run.run_folder = run_folder->string();
  }
  run.set_run_options(flags.run);
  run.set_arguments(arguments);
  if (flags.run.verify) return verify_command(flags.run.manifest_path, std::cout, std::cerr);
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
