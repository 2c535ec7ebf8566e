// The unattended sequence without a window.
#include "headless_run.h"

#include <chrono>
#include <filesystem>
#include <iostream>

#include "command_line.h"
#include "db_connect.h"
#include "design_values.h"
#include "error_report.h"
#include "file_rewrite.h"
#include "printable_text.h"
#include "table_box_default.h"
#include "update_run.h"
#include "utf.h"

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
    waits_ = HeadlessWaits(std::chrono::milliseconds(milliseconds));
  }
  void set_table_name(const std::string& name) override {
    table_box_ = name;
    table1_.set_table_name(name);
  }
  void show_db_name() { database_box_ = db_name_; }
  void set_rewrite_options(const RewriteOptions& options) { rewrite_options_ = options; }

  void connect_database() override {
    if (auto name = table_box_for_database(db_name_, database_box_, table_box_)) set_table_name(*name);
    db_connect(db_name_, database_box_, con_string_, access_con_, table1_);
  }
  void go() { run_update(access_con_, hq1_, hq2_, *this); }

 private:
  std::string table_name() override { return table_box_; }
  void apply_change(const std::string& fname, std::int32_t line, std::int32_t item,
                    const std::string& cntnt) override {
    file_update(fname, line, item, utf8_to_utf16(cntnt), num_chars, waits_,
                CodePage::windows_1252(), rewrite_options_);
  }
  RewriteWaits& rewrite_waits() override { return waits_; }
  void file_finished(const std::string& fname, std::size_t rows_applied) override {
    std::cerr << escape_control_bytes(fname) << ": " << rows_applied << (rows_applied == 1 ? " row" : " rows")
              << " applied" << std::endl;
  }

  std::string db_name_ = "?";
  std::string database_box_ = kDesignDatabaseBox;
  std::string table_box_ = kDesignTableBox;
  std::string con_string_;
  HeadlessWaits waits_{std::chrono::milliseconds(kDesignPauseMilliseconds)};
  RewriteOptions rewrite_options_;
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
  run.set_rewrite_options(flags.run.rewrite);
  if (!flags.auto_run) {
    std::cerr << "kelvane: nothing to run without a window: add GO (see kelvane --help)" << std::endl;
    return kExitBadOption;
  }
  if (!run_guarded([&] { run.connect_database(); })) return kExitRunFailed;
  if (!run_guarded([&] { run.go(); })) return kExitRunFailed;
  return kExitSuccess;
}

}  // namespace kelvane
