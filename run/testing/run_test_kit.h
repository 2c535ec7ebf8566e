// For tests of whole runs on real files: a change table written as a SQLite
// file, and a driver that applies it as the program does.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "connection_string.h"
#include "rewrite_waits.h"
#include "run_session.h"
#include "update_run.h"
#include "file_system.h"

namespace kelvane {

using TableRow = std::tuple<std::string, int, int, std::string>;  // fname, line, item, cntnt

inline std::string sql_text(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// Writes the table `plan` with these rows into a new SQLite file.
inline void write_change_table(const std::string& path, const std::vector<TableRow>& rows) {
  std::string sql = "create table plan (fname text, line integer, item integer, cntnt text);";
  for (const auto& [fname, line, item, cntnt] : rows)
    sql += "insert into plan values (" + sql_text(fname) + ", " + std::to_string(line) + ", " +
           std::to_string(item) + ", " + sql_text(cntnt) + ");";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Works in `folder` while it lasts, so that the table's names are short.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

// Counts the rewrites: each ends with one let_events_run.
struct CountingWaits : RewriteWaits {
  int rewrites = 0;
  void let_events_run() override { ++rewrites; }
  void wait_pacing_tick() override {}
};

// Runs the table `plan` of a SQLite file as the program does, through a run
// session.
struct FileRun : RunObserver {
  FileRun(std::string database, BackupMode backup = BackupMode::kEachRun, bool pass = true)
      : database_(std::move(database)) {
    request.backup = backup;
    // The waits are counted, not waited: the pause only says whether a
    // file's rows go in one rewrite.
    request.pause_milliseconds = pass ? 0 : 50;
  }

  void go() {
    RunSession session = session_of();
    try {
      session.run();
    } catch (...) {
      record = session.record();
      throw;
    }
    record = session.record();
  }
  // The dry run, its plan shown nowhere.
  void dry() {
    RunSession session = session_of();
    session.dry_run([](const RunRecord&) {});
    record = session.record();
  }

  // Puts every file named in the table back from its .bak.
  void restore() {
    session_of().restore([](const std::vector<RestoreOutcome>&) {});
  }

  void warned(const std::string& text) override {
    if (!warnings) return RunObserver::warned(text);
    *warnings << "kelvane: " << text << '\n';
  }

  Connection access_con{system_files()};
  CountingWaits waits;
  RunRequest request;
  RunRecord record;  // of the last go(), however it ended
  std::ostream* warnings = nullptr;  // stderr unless given
  std::string table = "plan";        // the change table's name in the database

 private:
  RunSession session_of() {
    const auto connect = [this] {
      access_con.set_connection_string(build_connection_string(database_));
      access_con.Open();
    };
    return RunSession({access_con, connect, [this] { return table; }}, request, system_files(), *this, waits,
                      std::cout, nullptr);
  }

  std::string database_;
};

}  // namespace kelvane
