// SQLite files as other programs leave them: in WAL mode (read without a
// file left beside them), open in a writer, locked by one.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "connection_string.h"
#include "database_errors.h"
#include "expect_error.h"
#include "provider.h"
#include "query_limits.h"
#include "scratch_dir.h"
#include "file_system.h"

namespace kelvane {
namespace {

using testing::expect_throws_naming;
using testing::ScratchDir;

std::unique_ptr<Provider> open_path(const std::string& path) {
  return Provider::open(system_files(), build_connection_string(path));
}

// A connection of "another program", closed at the end of the scope.
class Writer {
 public:
  explicit Writer(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK); }
  ~Writer() { sqlite3_close(db_); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void execute(const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
  }

 private:
  sqlite3* db_ = nullptr;
};

const char* const kPlan =
    "create table plan (fname, line, item, cntnt); insert into plan values ('a.par', 1, 1, '2')";

std::vector<std::string> files_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SqliteFile, WalDatabaseIsReadWithoutFilesBesideIt) {
  ScratchDir dir;
  // An odd name: the file is opened through a URI, where "?", "#" and "%"
  // mean something.
  const std::string path = dir.file("plan 100%?#.sqlite");
  {
    Writer writer(path);
    writer.execute("pragma journal_mode = wal");
    writer.execute(kPlan);
  }
  ASSERT_EQ(files_in(dir.path()), std::vector<std::string>{"plan 100%?#.sqlite"});
  {
    auto provider = open_path(path);
    EXPECT_EQ(provider->read_table("plan").rows.size(), 1u);
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"plan 100%?#.sqlite"});
    provider->drop_loaded_tables();
    EXPECT_EQ(provider->select("select * from plan", {}).rows.size(), 1u);
  }
  EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"plan 100%?#.sqlite"});
}

// While another program has the database open, its log may hold rows not yet
// in the file: they are read, and a new run sees what was written since.
TEST(SqliteFile, WalDatabaseOpenInAWriterShowsItsLatestRows) {
  ScratchDir dir;
  const std::string path = dir.file("plan.sqlite");
  Writer writer(path);
  writer.execute("pragma journal_mode = wal");
  writer.execute("pragma wal_autocheckpoint = 0");
  writer.execute(kPlan);
  auto provider = open_path(path);
  EXPECT_EQ(provider->read_table("plan").rows.size(), 1u);
  writer.execute("insert into plan values ('b.par', 1, 1, '3')");
  provider->drop_loaded_tables();
  EXPECT_EQ(provider->read_table("plan").rows.size(), 2u);
}

TEST(SqliteFile, ChangesMadeBetweenRunsAreSeen) {
  ScratchDir dir;
  const std::string path = dir.file("plan.sqlite");
  { Writer(path).execute(kPlan); }
  auto provider = open_path(path);
  EXPECT_EQ(provider->read_table("plan").rows.size(), 1u);
  { Writer(path).execute("pragma journal_mode = wal; insert into plan values ('b.par', 1, 1, '3')"); }
  provider->drop_loaded_tables();
  EXPECT_EQ(provider->read_table("plan").rows.size(), 2u);
}

// Another process holds the write lock (as a program in the middle of a
// change does): the read waits, then names that process and says what to do.
TEST(SqliteFile, LockedDatabaseNamesTheProgramHoldingIt) {
  ScratchDir dir;
  const std::string path = dir.file("plan.sqlite");
  { Writer(path).execute(kPlan); }
  auto provider = open_path(path);
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const int rc = sqlite3_exec(db, "begin exclusive; insert into plan values ('x', 1, 1, '1')", nullptr, nullptr, nullptr);
    char byte = rc == SQLITE_OK ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(release[0], &byte, 1);  // until the parent closes its end
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char locked = 0;
  ASSERT_EQ(::read(ready[0], &locked, 1), 1);
  ASSERT_EQ(locked, 'y');
  QueryLimits limits = kDefaultQueryLimits;
  limits.lock_wait = std::chrono::milliseconds(300);
  set_query_limits(limits);
  expect_throws_naming<DatabaseLockedError>(
      [&] {
        provider->drop_loaded_tables();  // as a new run does: the file is opened again
        provider->read_table("plan");
      },
      {"database \"" + path + "\" is locked by another program that is writing it (probably \"",
       "\", process " + std::to_string(child) + "); waited 300 ms. Let that program finish its change"});
  set_query_limits(kDefaultQueryLimits);
  ::close(release[1]);
  ::close(ready[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(provider->read_table("plan").rows.size(), 1u);
}

TEST(SqliteFile, RelativeNamesAreShownWithTheirFolder) {
  const std::string relative = "no such folder/dmo.mdb";
  expect_throws_naming<DatabaseError>(
      [&] { open_path(relative); },
      {"cannot open database \"" + (std::filesystem::current_path() / relative).string() + "\": "});
}

}  // namespace
}  // namespace kelvane
