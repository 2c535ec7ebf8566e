// The executable's dry run, change report, check before changing and
// restore, without a window: what it prints, its exit status, the files.
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;

struct Outcome {
  int exit_status;
  std::string out;
  std::string err;
};

// GoogleTest builds a new fixture for each test, so the tests share no files. Within one test,
// successive run() calls work on what the previous call left behind, which the restore and backup
// tests rely on.
class HeadlessPlan : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.isValid());
    write_cdypflan_files(dir());
  }
  fs::path dir() const { return fs::path(scratch_.path().toStdString()); }

  // Starts the real executable in the scratch folder, so relative names such as "changes.csv" land
  // there, and waits for it to end. The caller's options come first, followed by the database, the
  // table, T=0 and GO.
  Outcome run(QStringList options) {
    QProcess process;
    process.setWorkingDirectory(scratch_.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these two variables the process finds no X11 or Wayland display, so a run that
    // needed a window there would fail.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    process.setProcessEnvironment(environment);
    options << "DB=" + QString::fromStdString(kParamsMdb) << "CL=cdypflan" << "T=0" << "GO";
    process.start(QString::fromUtf8(KELVANE_EXECUTABLE), options);
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
  }
  bool untouched() const {
    return read_bytes(dir() / "para1.txt") == kPara1Before && !fs::exists(dir() / "para1.txt.bak") &&
           read_bytes(dir() / "para3.txt") == "v=1";
  }

  // Deletes the folder with its contents when the fixture is destroyed.
  QTemporaryDir scratch_;
};

// Each line reads file:line:item: old -> new. Lines count from 1, and the leading word is not item
// 1: in "a 1 2 3" item 2 is the 2, which becomes -3.
const std::string kPlan =
    "para1.txt:1:2: 2 -> -3\n"
    "para1.txt:2:1: 4 -> 7.5\n"
    "para1.txt:2:3: 6 -> 100\n"
    "sub/para2.txt:3:1: 9 -> 0.25\n"
    "para3.txt:1:1: 1 -> 42\n";

// The name query asks for no order: compare the lines as a set.
std::vector<std::string> sorted_lines(const std::string& text) {
  // Duplicates are kept, so a line printed twice fails a comparison. Text after the last "\n" is
  // dropped, and a "\r" stays part of its line, so the CSV checks cover the line endings too.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST_F(HeadlessPlan, DryRunPrintsEveryRowAndWritesNothing) {
  const Outcome ok = run({"--dry-run"});
  EXPECT_EQ(ok.exit_status, 0) << ok.err;
  EXPECT_EQ(sorted_lines(ok.out), sorted_lines(kPlan));
  EXPECT_TRUE(untouched());

  fs::remove(dir() / "para3.txt");
  write_bytes(dir() / "para1.txt", "a 1 2 3\r\nb 4\r\n");
  const Outcome failing = run({"--dry-run"});
  EXPECT_EQ(failing.exit_status, 1);
  EXPECT_EQ(sorted_lines(failing.out),
            sorted_lines("para1.txt:1:2: 2 -> -3\n"
                         "para1.txt:2:1: 4 -> 7.5\n"
                         "para1.txt:2:3: line 2 has no item 3\n"
                         "sub/para2.txt:3:1: 9 -> 0.25\n"
                         "para3.txt:1:1: cannot be read (" + dir().string() + "/para3.txt): No such file or directory\n"));
  EXPECT_NE(failing.err.find("2 problems"), std::string::npos) << failing.err;
  EXPECT_FALSE(fs::exists(dir() / "para1.txt.bak"));
}

// A table with a bad row changes no file, names every problem, and its
// report says that no row was reached.
TEST_F(HeadlessPlan, CheckBeforeChangingAndItsReport) {
  // The same two problems as in the dry run, but now in a run that would write.
  write_bytes(dir() / "para1.txt", "a 1 2 3\r\nb 4\r\n");
  fs::remove(dir() / "para3.txt");
  const Outcome outcome = run({"--report=changes.csv"});
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), "a 1 2 3\r\nb 4\r\n");
  // This file has no problem of its own; it stays as it was because other files have one.
  EXPECT_EQ(read_bytes(dir() / "sub/para2.txt"), "x\ny\nz 9\n");
  EXPECT_FALSE(fs::exists(dir() / "para1.txt.bak"));
  EXPECT_FALSE(fs::exists(dir() / "sub/para2.txt.bak"));
  EXPECT_NE(outcome.err.find("kelvane: 2 problems found; nothing was changed:\n"),
            std::string::npos) << outcome.err;
  // The leading "\n" in the searched text requires the message to start a line of its own.
  EXPECT_NE(outcome.err.find("\npara1.txt:2:3: line 2 has no item 3\n"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("\npara3.txt: cannot be read (" + dir().string() + "/para3.txt): No such file or directory"), std::string::npos)
      << outcome.err;
  // Good rows are "not reached" and still show their old value. Rows with a problem carry its text
  // as the outcome and leave the old value empty, since none could be read.
  EXPECT_EQ(sorted_lines(read_bytes(dir() / "changes.csv")),
            sorted_lines("fname,line,item,old,new,outcome\r\n"
                         "para1.txt,1,2,2,-3,not reached\r\n"
                         "para1.txt,2,1,4,7.5,not reached\r\n"
                         "para1.txt,2,3,,100,line 2 has no item 3\r\n"
                         "sub/para2.txt,3,1,9,0.25,not reached\r\n"
                         "para3.txt,1,1,,42,cannot be read (" + dir().string() + "/para3.txt): No such file or directory\r\n"));
}

// With "-" the report goes to standard output. The whole output is compared, so any other message
// printed there would fail the test.
TEST_F(HeadlessPlan, ReportOnStandardOutputAfterARun) {
  const Outcome outcome = run({"--report=-"});
  EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
  EXPECT_EQ(sorted_lines(outcome.out),
            sorted_lines("fname,line,item,old,new,outcome\r\n"
                         "para1.txt,1,2,2,-3,applied\r\n"
                         "para1.txt,2,1,4,7.5,applied\r\n"
                         "para1.txt,2,3,6,100,applied\r\n"
                         "sub/para2.txt,3,1,9,0.25,applied\r\n"
                         "para3.txt,1,1,1,42,applied\r\n"));
}

// A run, then a restore: every file back as it was; a missing backup is an
// error for its file alone.
TEST_F(HeadlessPlan, RestorePutsFilesBackFromTheirBackups) {
  // This run makes the backups that the restores below work from.
  ASSERT_EQ(run({}).exit_status, 0);
  const Outcome listed = run({"--restore", "--dry-run"});
  EXPECT_EQ(listed.exit_status, 0) << listed.err;
  EXPECT_NE(listed.out.find("para1.txt: would be restored from para1.txt.bak\n"), std::string::npos)
      << listed.out;
  // The dry run has only listed the restore, so the changed values are still in place.
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);

  // With one backup gone, the restore must exit with 1 and yet put the other two files back.
  fs::remove(dir() / "sub/para2.txt.bak");
  const Outcome restored = run({"--restore"});
  EXPECT_EQ(restored.exit_status, 1);
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1Before);
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=1");
  // The value 0.25 is from the first run; without a backup the file keeps it.
  EXPECT_EQ(read_bytes(dir() / "sub/para2.txt"), "x\ny\nz 0.25\n");
  EXPECT_NE(restored.err.find("para1.txt: restored from para1.txt.bak\n"), std::string::npos) << restored.err;
  EXPECT_NE(restored.err.find("kelvane: cannot open backup copy \"sub/para2.txt.bak\" ("),
            std::string::npos) << restored.err;
}

TEST_F(HeadlessPlan, BackupFirstKeepsTheOriginal) {
  ASSERT_EQ(run({}).exit_status, 0);
  // By now para1.txt holds the new values. Had this run renewed the backup, the original bytes
  // would be lost.
  ASSERT_EQ(run({"--backup=first"}).exit_status, 0);
  EXPECT_EQ(read_bytes(dir() / "para1.txt.bak"), kPara1Before);
  ASSERT_EQ(run({}).exit_status, 0);
  // Without the option the backup is replaced by the file as it stood before this run, so it now
  // holds -3, 7.5 and 100 instead of 2, 4 and 6.
  EXPECT_EQ(read_bytes(dir() / "para1.txt.bak"), "a 1 -3 3\r\nb 7.5 5 100\r\n");
}

}  // namespace
