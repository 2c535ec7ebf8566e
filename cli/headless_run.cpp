// The unattended sequence without a window: the same options, connect and
// run as the window's, with sleeping waits, a line per file on stderr, and the
// exit status saying which step failed. Ctrl+C and SIGTERM stop the run as
// the window's "Stop" does.
#include "headless_run.h"

#include <sys/stat.h>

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
#include "path_text.h"
#include "plain_error_report.h"
#include "printable_text.h"
#include "run_plan.h"
#include "run_session.h"
#include "run_stop_report.h"
#include "stop_signals.h"
#include "table_box_default.h"
#include "usage.h"
#include "verify_command.h"

namespace kelvane {
namespace {

// Sleeps, waking for a stop; while another run has a file's turn, says so
// once on stderr. After a second stop signal every wait gives the run up.
class HeadlessWaits : public RewriteWaits {
 public:
  HeadlessWaits(std::chrono::milliseconds pause, const StopSignals& signals) : pause_(pause), signals_(signals) {}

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
    if (file != announced_) {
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
  std::filesystem::path announced_;
};

// "cannot open database" with the full path, said before the provider tries.
void require_database_file(const std::string& db_name) {
  if (db_name == "?" || db_name.empty()) {
    throw DatabaseError(
        "no database given: name one with DB= (an Access .mdb or .accdb, a SQLite or a CSV file)");
  }
  struct stat status {};
  if (::stat(db_name.c_str(), &status) != 0) {
    throw DatabaseError("cannot open database " + path_text(db_name) + ": " + std::strerror(errno));
  }
}

class HeadlessRun : public RunObserver {
 public:
  HeadlessRun(StopSignals& signals, const CommandLine& line)
      : signals_(signals),
        db_name_(line.database.value_or("?")),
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
    require_database_file(db_name_);
    if (!table_named_) refuse_without_table();
    db_connect(db_name_, database_box_, con_string_, access_con_, table1_);
  }

  // The run, and its report whichever way it ends. Nothing when it went
  // through, else the exit status.
  std::optional<int> go() {
    HeadlessWaits waits(pause(), signals_);
    bool interrupted = false;
    const bool ran = run_guarded([&] {
      try {
        session(waits).run();
      } catch (const RunInterrupted&) {
        interrupted = true;
      }
    });
    if (interrupted || signals_.count() > 0) {
      // The names in it are written out already.
      std::cerr << "kelvane: " << stopped_run_report(progress_, file_count_) << std::endl;
      return signals_.exit_status();
    }
    if (!ran) return kExitRunFailed;
    return std::nullopt;
  }

  // Plans and prints; fails as the run would, having written nothing.
  bool dry_run() {
    HeadlessWaits waits(pause(), signals_);
    return run_guarded([&] {
      session(waits).dry_run([&](const RunRecord& record) {
        // With the report on standard output, the report is the dry run's output.
        if (request_.report_path != "-")
          for (const FileRecord& file : record)
            for (const RowRecord& row : file.rows) std::cout << plan_line(file, row) << '\n';
        std::cout.flush();
        signals_.allow_exit_at_once(false);
      });
    });
  }

  bool restore() {
    HeadlessWaits no_pause(std::chrono::milliseconds(0), signals_);
    return run_guarded([&] {
      session(no_pause).restore([&](const std::vector<RestoreOutcome>& outcomes) {
        for (const RestoreOutcome& outcome : outcomes)
          if (outcome.problem.empty())
            (request_.dry_run ? std::cout : std::cerr) << restore_line(outcome, request_.dry_run) << std::endl;
      });
    });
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
    // From here on files are written: a second signal must not cut a
    // rewrite short outside a wait.
    signals_.allow_exit_at_once(false);
    file_count_ = files.size();
    // A linked table names the file its rows came from.
    const std::string source = access_con_.provider().table_source(table_box_);
    if (!source.empty()) std::cerr << "kelvane: " << source << std::endl;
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
    std::cerr << escape_control_bytes(fname) << ": " << rows_applied << (rows_applied == 1 ? " row" : " rows")
              << " applied"
              << (link_replaced_ && rows_applied > 0
                      ? " (the symbolic link is replaced by a file of its own; the file it named is unchanged)"
                      : "")
              << std::endl;
  }

  StopSignals& signals_;
  std::string db_name_;
  std::string database_box_;
  std::string table_box_ = kDesignTableBox;
  bool table_named_ = false;
  std::string con_string_;
  RunRequest request_;
  bool link_replaced_ = false;  // the file in work is a link the rewrite replaces
  std::vector<FileProgress> progress_;
  std::size_t file_count_ = 0;
  Connection access_con_;
  Table table1_;
};

}  // namespace

int run_without_window(const CommandLine& line) {
  StopSignals signals;
  if (line.refused != Refusal::kNone) {
    report_error(line.refusal);
    return kExitBadOption;
  }
  HeadlessRun run(signals, line);
  if (line.verify) return verify_command(line.request.manifest_path, std::cout, std::cerr, &signals);
  const RunRequest& request = line.request;
  if (line.run_folder && (request.dry_run || request.restore)) {
    std::cerr << "kelvane: --from builds a new run folder: it does not go with --dry-run or --restore" << std::endl;
    return kExitBadOption;
  }
  if (!line.auto_run) {
    std::cerr << "kelvane: nothing to run without a window: add GO (see kelvane --help)" << std::endl;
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

}  // namespace kelvane
