// The database check before a run, on a fake file system: every message on
// a missing database says what to give instead, and the check asks the
// file system it is given, never the disk.
#include "database_check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "database_errors.h"
#include "expect_error.h"
#include "fault_injecting_files.h"

namespace kelvane {
namespace {

using testing::expect_throws_naming;
using testing::FaultInjectingFiles;

DatabaseNamed named(const std::string& given, const std::string& path) {
  return {given, path, "; a relative DB= is taken from the working folder (/start)"};
}

TEST(DatabaseCheck, ADatabaseThereIsAskedOfTheGivenFileSystemOnly) {
  FaultInjectingFiles files;
  files.put_file("/models/plan.sqlite", "SQLite format 3");
  check_database_file(files, named("/models/plan.sqlite", "/models/plan.sqlite"));
  EXPECT_EQ(files.operations(), std::vector<std::string>{"stat /models/plan.sqlite"});
}

TEST(DatabaseCheck, NoDatabaseGivenNamesEveryKindARunReads) {
  FaultInjectingFiles files;
  // One word or more for each kind the providers open: Access, SQLite, the
  // two workbook families and CSV.
  expect_throws_naming<DatabaseError>(
      [&] { check_database_file(files, named("", "")); },
      {"no database given: name one with DB=", "Access", ".mdb", ".accdb", "SQLite", "spreadsheet", ".xlsx",
       ".xlsm", ".ods", ".xls", "CSV", ".csv", ".tsv"});
  EXPECT_TRUE(files.operations().empty());
}

TEST(DatabaseCheck, AMissingDatabaseSaysWhyItWasProbablyNotFound) {
  const struct {
    const char* name;
    DatabaseNamed database;
    int failure;  // of the stat, 0 for none: the file system's own answer
    std::vector<std::string> said;
    std::vector<std::string> not_said;
  } cases[] = {
      {"a Windows path", named("C:\\models\\plan.mdb", "C:/models/plan.mdb"), 0,
       {"cannot open database \"C:\\models\\plan.mdb\": it is a Windows path (drive C:)",
        "give DB= the database's path on this system"},
       {"relative DB="}},
      {"a name differing in case", named("/models/plan.sqlite", "/models/plan.sqlite"), 0,
       {"cannot open database \"/models/plan.sqlite\": No such file or directory",
        "(\"Plan.sqlite\" beside it differs only in case)"},
       {"relative DB="}},
      {"a relative name", named("runs/plan.csv", "runs/plan.csv"), 0,
       {"cannot open database \"runs/plan.csv\"", "No such file or directory",
        "; a relative DB= is taken from the working folder (/start)"},
       {}},
      {"a refused look", named("/models/Plan.sqlite", "/models/Plan.sqlite"), EACCES,
       {"cannot open database \"/models/Plan.sqlite\": Permission denied"},
       {"differs only in case", "relative DB="}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FaultInjectingFiles files;
    files.put_file("/models/Plan.sqlite", "SQLite format 3");
    if (c.failure != 0) files.fail_operation(1, c.failure);
    try {
      check_database_file(files, c.database);
      ADD_FAILURE() << "no error thrown";
    } catch (const DatabaseError& error) {
      const std::string message = error.what();
      for (const std::string& text : c.said) EXPECT_NE(message.find(text), std::string::npos) << message;
      for (const std::string& text : c.not_said) EXPECT_EQ(message.find(text), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace kelvane
