// The unattended sequence without a window: the same options, connect and
// run as the window's, with sleeping waits, a line per file and a summary
// line on stderr, and the exit status saying which step failed. Ctrl+C and SIGTERM stop the run as
// the window's "Stop" does.
#include "headless_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "connection_string.h"
#include "database_errors.h"
#include "db_connect.h"
#include "design_values.h"
#include "file_identity.h"
#include "line_prefix.h"
#include "name_hints.h"
#include "path_text.h"
#include "plain_error_report.h"
#include "printable_text.h"
#include "run_plan.h"
#include "run_session.h"
#include "run_stop_report.h"
#include "run_summary.h"
#include "stop_signals.h"
#include "table_box_default.h"
#include "usage.h"
#include "verify_command.h"
#include "file_system.h"

namespace kelvane {
namespace {

// Sleeps, waking for a stop; while another run has a file's turn, says so
// once on stderr. After a second stop signal every wait gives the run up.
class HeadlessWaits : public RewriteWaits {
 public:
  HeadlessWaits(std::chrono::milliseconds pause, const StopSignals& signals, bool quiet)
      : pause_(pause), signals_(signals), quiet_(quiet) {}

  // Called with the new content complete and the file not yet replaced.
  void let_events_run() override { give_up_after_second_signal(); }
  void wait_pacing_tick() override {
    give_up_after_second_signal();
    // After a stop the row in work ends without its pause.
    signals_.sleep(pause_);
    give_up_after_second_signal();
  }
  void wait_for_other_run(const std::filesystem::path& file) override {
    // The file's turn has not begun: a stop need not wait for it.
    if (signals_.count() > 0) throw RunInterrupted();
    if (file != announced_ && !quiet_) {
      std::cerr << "kelvane: waiting for another run on " << file.string() << std::endl;
      announced_ = file;
    }
    signals_.sleep(kOtherRunPoll);
  }

 private:
  void give_up_after_second_signal() const {
    if (signals_.count() >= 2) throw RunInterrupted();
  }

  std::chrono::milliseconds pause_;
  const StopSignals& signals_;
  bool quiet_;
  std::filesystem::path announced_;
};

// Where a relative DB= was looked for, and why there.
std::string relative_database_origin(const CommandLine& line) {
  const std::string here = std::filesystem::current_path().string();
  if (line.run_folder)
    return "; a relative DB= is taken from the folder kelvane was started in (" + here +
           "), not from the run folder, which --from is to build";
  if (!line.folders.empty()) return "; a relative DB= is taken from the folder of -C (" + here + ")";
  return "; a relative DB= is taken from the working folder (" + here + ")";
}

// "cannot open database" with the full path, said before the provider
// tries; `given`: DB= as written.
void require_database_file(const std::string& db_name, const std::string& given, const std::string& origin) {
  if (db_name == "?" || db_name.empty()) {
    throw DatabaseError(
        "no database given: name one with DB= (an Access .mdb or .accdb, a SQLite or a CSV file)");
  }
  struct stat status {};
  if (::stat(db_name.c_str(), &status) == 0) return;
  const int code = errno;
  if (code == ENOENT) {
    if (const auto kind = windows_path_kind(given))
      throw DatabaseError("cannot open database \"" + given + "\": it is " + *kind +
                          ", which this system cannot open: give DB= the database's path on this system");
  }
  std::string text = "cannot open database " + path_text(db_name) + ": " + std::strerror(code);
  if (code == ENOENT) {
    if (const auto other = name_differing_in_case(system_files(), db_name))
      text += " (\"" + *other + "\" beside it differs only in case)";
    if (std::filesystem::path(given).is_relative()) text += origin;
  }
  throw DatabaseError(text);
}

// DB= as fname is read: written on Windows, "\" separates folders.
std::string database_path_of(const std::string& given) {
  std::string path = given;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

class HeadlessRun : public RunObserver {
 public:
  // `lines` takes the lines a dry run or a restore list prints on standard
  // output; standard output itself is left for the report and the capture.
  HeadlessRun(StopSignals& signals, const CommandLine& line, std::ostream& lines)
      : signals_(signals),
        lines_(lines),
        quiet_(line.quiet),
        db_given_(line.database.value_or("?")),
        db_origin_(relative_database_origin(line)),
        db_name_(database_path_of(db_given_)),
        database_box_(db_name_),
        request_(line.request),
        table1_(access_con_, kDesignShownTable) {
    if (line.table) set_table_name(*line.table);
    request_.origin = {kVersion, line.arguments};
    if (line.run_folder) {
      hold_database_path();
      request_.run_folder = line.run_folder->string();
    }
  }

  void connect_database() {
    if (auto name = table_box_for_database(db_name_, database_box_, table_box_)) set_table_name(*name);
    require_database_file(db_name_, db_given_, db_origin_);
    if (!table_named_) refuse_without_table();
    db_connect_without_rows(db_name_, database_box_, con_string_, access_con_, table1_.table_name());
  }

  // The run, and its report whichever way it ends. Nothing when it went
  // through, else the exit status.
  std::optional<int> go() {
    kind_ = RunKind::kRun;
    HeadlessWaits waits(pause(), signals_, quiet_);
    bool interrupted = false;
    bool finished = false;
    const bool ran = run_guarded([&] {
      try {
        RunSession running = session(waits);
        running.run();
        finished = running.finished();
      } catch (const RunInterrupted&) {
        interrupted = true;
      }
    });
    tally_applied();
    // A signal that comes once the run is done (its folder placed) stops
    // nothing: the run ends as done, so that a done folder is never
    // answered with the status of a stopped build.
    if (interrupted || (signals_.count() > 0 && !finished)) {
      // The names in it are written out already.
      std::cerr << "kelvane: " << stopped_run_report(progress_, file_count_) << std::endl;
      end_ = RunEnd::kStopped;
      return signals_.exit_status();
    }
    if (!ran) return kExitRunFailed;
    // A run folder done before says so on its own, and nothing ran.
    if (!rows_read_) summary_due_ = false;
    end_ = RunEnd::kDone;
    return std::nullopt;
  }

  // Plans and prints; fails as the run would, having written nothing.
  bool dry_run() {
    kind_ = RunKind::kDryRun;
    HeadlessWaits waits(pause(), signals_, quiet_);
    const bool done = run_guarded([&] {
      session(waits).dry_run([&](const RunRecord& record) {
        tally_planned(record);
        // With the report on standard output, the report is the dry run's
        // output; with the capture there, the capture is all it holds.
        std::ostream& out = request_.capture_path == "-" ? std::cerr : lines_;
        if (!quiet_ && request_.report_path != "-")
          for (const FileRecord& file : record)
            for (const RowRecord& row : file.rows) out << plan_line(file, row) << '\n';
        out.flush();
        signals_.allow_exit_at_once(false);
      });
    });
    if (done) end_ = RunEnd::kDone;
    return done;
  }

  bool restore() {
    kind_ = request_.dry_run ? RunKind::kRestoreList : RunKind::kRestore;
    HeadlessWaits no_pause(std::chrono::milliseconds(0), signals_, quiet_);
    const bool done = run_guarded([&] {
      session(no_pause).restore([&](const std::vector<RestoreOutcome>& outcomes) {
        for (const RestoreOutcome& outcome : outcomes) {
          if (!outcome.problem.empty()) continue;
          ++tally_.files;
          if (!quiet_) (request_.dry_run ? lines_ : std::cerr) << restore_line(outcome, request_.dry_run) << std::endl;
        }
      });
    });
    if (done) end_ = RunEnd::kDone;
    return done;
  }

  // Options that ask for no run leave nothing to sum up.
  void skip_summary() { summary_due_ = false; }

  // The run's last line, however it ended; none with -q, and none for a
  // run folder that was done before.
  void summarize() const {
    if (quiet_ || !summary_due_) return;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started_;
    std::cerr << run_summary(kind_, end_, tally_, took) << std::endl;
  }

 private:
  void set_table_name(const std::string& name) {
    table_box_ = name;
    table_named_ = !name.empty();
    table1_.set_table_name(name);
  }
  // A run folder is entered once the table is read; the database's path,
  // taken from the starting folder, is made whole first, for what the run
  // reads or records of it later.
  void hold_database_path() {
    if (db_name_ != "?") db_name_ = std::filesystem::absolute(db_name_).string();
    database_box_ = std::filesystem::absolute(database_box_).string();
  }
  std::chrono::milliseconds pause() const { return std::chrono::milliseconds(request_.pause_milliseconds); }

  void tally_applied() {
    tally_.files = progress_.size();
    for (const FileProgress& file : progress_) tally_.rows += file.rows_applied;
  }
  void tally_planned(const RunRecord& record) {
    tally_.files = record.size();
    for (const FileRecord& file : record)
      for (const RowRecord& row : file.rows) {
        if (row.status == RowStatus::kWouldApply) ++tally_.rows;
        if (row.status == RowStatus::kFailed) ++tally_.failing_rows;
      }
  }

  RunSession session(RewriteWaits& waits) {
    return {{access_con_, [this] { connect_database(); }, [this] { return table_box_; }},
            request_, *this, waits, std::cout, report_error};
  }

  // Without CL= the run would look for the window's placeholder table:
  // name the database's tables instead.
  [[noreturn]] void refuse_without_table() {
    access_con_.Close();
    access_con_.set_connection_string(build_connection_string(db_name_));
    access_con_.Open();
    const std::vector<TableListing> tables = access_con_.provider().table_list();
    const std::string database = "\"" + db_name_ + "\"";
    throw DatabaseError("no table given: name one with CL=; " +
                        (tables.empty() ? database + " has no tables" : "the tables of " + database + " are " + quoted_listing(tables)));
  }

  // RunObserver
  void rows_read(const std::vector<FileRows>& files) override {
    rows_read_ = true;
    // From here on files are written: a second signal must not cut a
    // rewrite short outside a wait.
    signals_.allow_exit_at_once(false);
    file_count_ = files.size();
    // A linked table names the file its rows came from.
    const std::string source = access_con_.provider().table_source(table_box_);
    if (!source.empty() && !quiet_) std::cerr << "kelvane: " << source << std::endl;
  }
  void warned(const std::string& text) override {
    if (!quiet_) RunObserver::warned(text);
  }
  // The table is read: from the check on, however many signals come, the
  // run ends as the first asks, with its report and the stop's message.
  void names_read(const std::string&, const RowSet&) override { signals_.allow_exit_at_once(false); }
  bool stop_requested() override { return signals_.count() > 0; }
  void file_started(std::size_t, std::size_t, const FileRows& file) override {
    progress_.push_back({escape_control_bytes(file.fname), 0, file.rows.size()});
    link_replaced_ = replaces_link(file.fname, request_.rewrite.follow_symlinks);
  }
  void file_finished(const std::string& fname, std::size_t rows_applied) override {
    if (!progress_.empty()) progress_.back().rows_applied = rows_applied;
    if (quiet_) return;
    std::cerr << escape_control_bytes(fname) << ": " << rows_applied << (rows_applied == 1 ? " row" : " rows")
              << " applied"
              << (link_replaced_ && rows_applied > 0
                      ? " (the symbolic link is replaced by a file of its own; the file it named is unchanged)"
                      : "")
              << std::endl;
  }

  StopSignals& signals_;
  std::ostream& lines_;
  bool quiet_;
  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  RunKind kind_ = RunKind::kRun;
  RunEnd end_ = RunEnd::kFailed;
  RunTally tally_;
  bool rows_read_ = false;
  bool summary_due_ = true;
  std::string db_given_;
  std::string db_origin_;
  std::string db_name_;
  std::string database_box_;
  std::string table_box_ = kDesignTableBox;
  bool table_named_ = false;
  std::string con_string_;
  RunRequest request_;
  bool link_replaced_ = false;  // the file in work is a link the rewrite replaces
  std::vector<FileProgress> progress_;
  std::size_t file_count_ = 0;
  Connection access_con_{system_files()};
  Table table1_;
};

// The steps after the options: connect, then the run, the dry run or the
// restore. Returns the exit status.
int run_steps(StopSignals& signals, const CommandLine& line, HeadlessRun& run) {
  const RunRequest& request = line.request;
  if (line.run_folder && (request.dry_run || request.restore)) {
    std::cerr << "kelvane: --from builds a new run folder: it does not go with --dry-run or --restore" << std::endl;
    run.skip_summary();
    return kExitBadOption;
  }
  if (!line.auto_run) {
    std::cerr << "kelvane: nothing to run without a window: add GO (see kelvane --help)" << std::endl;
    run.skip_summary();
    return kExitBadOption;
  }
  if (!run_guarded([&] { run.connect_database(); })) return kExitRunFailed;
  if (!request.restore && !request.dry_run) return run.go().value_or(kExitSuccess);
  // A restore writes from its first file on; a dry run only its report.
  if (request.restore) signals.allow_exit_at_once(false);
  const bool done = request.restore ? run.restore() : run.dry_run();
  if (signals.count() > 0) return signals.exit_status();
  return done ? kExitSuccess : kExitRunFailed;
}

}  // namespace

std::string run_folder_prefix(const CommandLine& line) {
  if (line.run_folder) return escape_control_bytes(line.run_folder->string()) + ": ";
  if (line.folders.empty()) return {};
  std::filesystem::path joined;
  for (const std::string& folder : line.folders) joined /= folder;
  return escape_control_bytes(joined.string()) + ": ";
}

int run_without_window(const CommandLine& line) {
  StopSignals signals;
  if (line.refused != Refusal::kNone) {
    report_error(line.refusal);
    return kExitBadOption;
  }
  // Standard output's own lines, named like those on stderr; the report
  // and the capture written there stay as they are.
  LinePrefixBuffer prefixed(std::cout.rdbuf(), run_folder_prefix(line));
  std::ostream lines(&prefixed);
  if (line.verify) return verify_command(line.request.manifest_path, lines, std::cerr, line.quiet, &signals);
  HeadlessRun run(signals, line, lines);
  const int status = run_steps(signals, line, run);
  run.summarize();
  return status;
}

}  // namespace kelvane
