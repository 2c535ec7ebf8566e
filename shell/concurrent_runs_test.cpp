// Two kelvane processes on the same parameter file, the second started while
// the first is in the file's turn: the second waits, says so, and the end is
// as if one had run after the other.
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;

std::unique_ptr<QProcess> start_kelvane(const QString& folder, const QStringList& arguments) {
  auto process = std::make_unique<QProcess>();
  process->setWorkingDirectory(folder);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  process->setProcessEnvironment(environment);
  process->start(QString::fromUtf8(KELVANE_EXECUTABLE), arguments);
  return process;
}

void make_tables(const QString& folder) {
  QProcess sqlite;
  sqlite.setWorkingDirectory(folder);
  sqlite.start("sqlite3", {"changes.sqlite",
                           "create table first (fname text, line integer, item integer, cntnt text);"
                           "insert into first values ('p.par', 1, 1, '5'), ('p.par', 1, 2, '6');"
                           "create table second (fname text, line integer, item integer, cntnt text);"
                           "insert into second values ('p.par', 1, 2, '7'), ('p.par', 1, 3, '8');"});
  ASSERT_TRUE(sqlite.waitForFinished(10000));
  ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
}

TEST(ConcurrentRuns, SecondRunOnTheFileWaitsForTheFirstsTurn) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const fs::path dir(scratch.path().toStdString());
  write_bytes(dir / "p.par", "1 1 1\r\n");
  make_tables(scratch.path());
  // Each run takes two rows of 200 ms; the second starts 0.1 s into the first.
  auto first = start_kelvane(scratch.path(), {"DB=changes.sqlite", "CL=first", "T=200", "GO"});
  QThread::msleep(100);
  auto second = start_kelvane(scratch.path(), {"DB=changes.sqlite", "CL=second", "T=200", "GO"});
  ASSERT_TRUE(first->waitForFinished(10000));
  ASSERT_TRUE(second->waitForFinished(10000));
  const std::string first_said = first->readAllStandardError().toStdString();
  const std::string second_said = second->readAllStandardError().toStdString();
  EXPECT_EQ(first->exitCode(), 0) << first_said;
  EXPECT_EQ(second->exitCode(), 0) << second_said;

  // Whichever got the turn first, the other began from where it ended, and
  // its backup holds that state.
  const std::string file = read_bytes(dir / "p.par");
  const std::string backup = read_bytes(dir / "p.par.bak");
  const bool first_went_first = file == "5 7 8\r\n";
  if (first_went_first) {
    EXPECT_EQ(backup, "5 6 1\r\n");
  } else {
    EXPECT_EQ(file, "5 6 8\r\n");
    EXPECT_EQ(backup, "1 7 8\r\n");
  }
  const std::string& waiter_said = first_went_first ? second_said : first_said;
  EXPECT_NE(waiter_said.find("kelvane: waiting for another run on p.par"), std::string::npos)
      << waiter_said;
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"changes.sqlite", "p.par", "p.par.bak"}));
}

}  // namespace
