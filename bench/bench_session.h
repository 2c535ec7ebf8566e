// For the benchmarks that run a session in their own process: one table of a
// database, run as the program runs it with T=0, on the real disk.
#pragma once

#include <chrono>
#include <iostream>
#include <string>
#include <utility>

#include "connection_string.h"
#include "dataset.h"
#include "file_system.h"
#include "rewrite_waits.h"
#include "run_observer.h"
#include "run_request.h"
#include "run_session.h"

namespace kelvane::bench {

struct BenchRun : RunObserver {
  BenchRun(std::string database, std::string table) : database_(std::move(database)), table_(std::move(table)) {}
  RunSession session() {
    const auto connect = [this] {
      access_con.set_connection_string(build_connection_string(database_));
      access_con.Open();
    };
    return {{access_con, connect, [this] { return table_; }}, RunRequest{}, system_files(), *this, waits, std::cout, nullptr};
  }

  Connection access_con{system_files()};
  SleepWaits waits{std::chrono::milliseconds(0)};
  std::string database_;
  std::string table_;
};

}  // namespace kelvane::bench
