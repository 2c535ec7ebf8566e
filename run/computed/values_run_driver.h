// The run a values file picks. With a values file that has a run column,
// --run=ID picks that run's values, and a change table without a run column
// serves every run: its rows are then read as a table of one run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "connection.h"
#include "run_rows.h"
#include "update_run.h"

namespace kelvane {

class ValuesRunDriver : public UpdateRunDriver {
 public:
  ValuesRunDriver(UpdateRunDriver& driver, Connection& access_con, bool values_hold_runs)
      : driver_(driver), access_con_(access_con), values_hold_runs_(values_hold_runs) {}

  std::optional<std::string> run_id() override {
    std::optional<std::string> run = driver_.run_id();
    if (run && values_hold_runs_ && !table_run_column(access_con_.provider(), driver_.table_name())) return std::nullopt;
    return run;
  }

  // Everything else as the driver has it.
  void connect_database() override { driver_.connect_database(); }
  std::string table_name() override { return driver_.table_name(); }
  bool follow_symlinks() override { return driver_.follow_symlinks(); }
  void file_names_ready() override { driver_.file_names_ready(); }
  void rows_read(const std::vector<FileRows>& files) override { driver_.rows_read(files); }
  void file_started(std::size_t file_number, std::size_t file_count, const std::string& fname,
                    std::size_t row_count) override {
    driver_.file_started(file_number, file_count, fname, row_count);
  }
  void row_started(std::size_t row_number, std::size_t row_count) override {
    driver_.row_started(row_number, row_count);
  }
  void file_finished(const std::string& fname, std::size_t rows_applied) override {
    driver_.file_finished(fname, rows_applied);
  }
  bool stop_requested() override { return driver_.stop_requested(); }

 private:
  UpdateRunDriver& driver_;
  Connection& access_con_;
  bool values_hold_runs_;
};

}  // namespace kelvane
