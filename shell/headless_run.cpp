// The unattended sequence without a window: the same options, connect and
// run as the window's, with sleeping waits, a line per file on stderr, and the
// exit status saying which step failed.
#include "headless_run.h"

#include <chrono>
#include <iostream>

#include "change_row.h"
#include "command_line.h"
#include "db_connect.h"
#include "design_values.h"
#include "error_report.h"
#include "update_run.h"

namespace kelvane {
namespace {

class HeadlessRun : public OptionTarget, public UpdateRunDriver {
 public:
  HeadlessRun() : table1_(access_con_, kDesignShownTable), hq1_(access_con_), hq2_(access_con_) {}

  void set_db_name(const std::string& path) override { db_name_ = path; }
  void set_t_lag(std::int32_t milliseconds) override { pause_ = std::chrono::milliseconds(milliseconds); }
  void set_table_name(const std::string& name) override {
    table_box_ = name;
    table1_.set_table_name(name);
  }
  void show_db_name() { database_box_ = db_name_; }

  void connect_database() override {
    db_connect(db_name_, database_box_, con_string_, access_con_, table1_);
  }
  void go() { run_update(access_con_, hq1_, hq2_, *this); }

 private:
  std::string table_name() override { return table_box_; }
  void apply_change(const ChangeRow& row) override {
    SleepWaits waits(pause_);
    apply_change_row(row, waits);
  }
  void file_finished(const std::string& fname, std::size_t rows_applied) override {
    std::cerr << fname << ": " << rows_applied << (rows_applied == 1 ? " row" : " rows")
              << " applied" << std::endl;
  }

  std::string db_name_ = "?";
  std::string database_box_ = kDesignDatabaseBox;
  std::string table_box_ = kDesignTableBox;
  std::string con_string_;
  std::chrono::milliseconds pause_{kDesignPauseMilliseconds};
  Connection access_con_;
  Table table1_;
  Query hq1_;
  Query hq2_;
};

}  // namespace

int run_without_window(const std::vector<std::string>& arguments) {
  HeadlessRun run;
  SequenceFlags flags;
  if (!run_guarded([&] { flags = apply_options(arguments, run); })) return kExitBadOption;
  run.show_db_name();
  if (!flags.auto_run) {
    std::cerr << "kelvane: nothing to run without a window: add GO (see kelvane --help)" << std::endl;
    return kExitBadOption;
  }
  if (!run_guarded([&] { run.connect_database(); })) return kExitRunFailed;
  if (!run_guarded([&] { run.go(); })) return kExitRunFailed;
  return kExitSuccess;
}

}  // namespace kelvane
