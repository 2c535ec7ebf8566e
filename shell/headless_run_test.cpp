// Whole runs of the executable without a window: exit status, stderr, files.
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

#include "file_bytes.h"
#include "params_tables.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;

// What one finished process left behind; the two streams are kept apart because the tests check
// which of them a message went to.
struct Outcome {
  int exit_status;
  std::string standard_output;
  std::string standard_error;
};

// Starts the built executable as a child process and blocks until it ends or 60 seconds pass. The
// arguments go over as a list, with no shell in between, so "!" or a path with spaces needs no
// quoting.
Outcome run_kelvane(const QString& folder, const QStringList& arguments, bool with_display = false) {
  QProcess process;
  process.setWorkingDirectory(folder);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Both variables go, so that a desktop session running the tests cannot lend the child its
  // display; `with_display` then puts back a fixed one.
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  if (with_display) environment.insert("DISPLAY", ":99");
  process.setProcessEnvironment(environment);
  process.start(QString::fromUtf8(KELVANE_EXECUTABLE), arguments);
  process.waitForFinished(60000);
  return {process.exitCode(), process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

// Each test gets a fixture object of its own, hence a fresh folder, which is deleted with it.
class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes the test framework skip the test body, so nothing runs against a
    // folder that was not created.
    ASSERT_TRUE(scratch_.isValid());
    write_cdypflan_files(dir());
  }
  fs::path dir() const { return fs::path(scratch_.path().toStdString()); }
  // The child's working directory is the scratch folder, so relative names such as para1.txt
  // resolve there.
  Outcome run(const QStringList& arguments) { return run_kelvane(scratch_.path(), arguments); }

  QTemporaryDir scratch_;
};

TEST_F(HeadlessRun, AppliesTheTableAndReportsEachFile) {
  const Outcome outcome = run({"DB=" + QString::fromStdString(kParamsMdb), "CL=cdypflan", "T=0", "GO"});
  EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
  EXPECT_EQ(read_bytes(dir() / "sub/para2.txt"), "x\r\ny\r\nz 0.25\r\n");
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=42\r\n");
  // The backup holds the bytes from before the rewrite.
  EXPECT_EQ(read_bytes(dir() / "para1.txt.bak"), kPara1Before);
  // Three rows and one row cover both the plural and the singular wording.
  EXPECT_NE(outcome.standard_error.find("para1.txt: 3 rows applied"), std::string::npos)
      << outcome.standard_error;
  EXPECT_NE(outcome.standard_error.find("para3.txt: 1 row applied"), std::string::npos)
      << outcome.standard_error;
  EXPECT_TRUE(outcome.standard_output.empty()) << outcome.standard_output;
}

// Status 2 is for refused options or a missing GO, found before any connect; status 1 is for a
// failure once connecting has begun.
TEST_F(HeadlessRun, ExitStatusTellsWhatWentWrong) {
  const QString db = "DB=" + QString::fromStdString(kParamsMdb);
  const struct {
    const char* name;
    QStringList arguments;
    int exit_status;
    const char* said;
  } cases[] = {
      {"bad pause", {db, "T=250ms", "GO"}, 2, "\"250ms\""},
      {"negative pause", {db, "T=-1", "GO"}, 2, "\"-1\""},
      {"nothing to run", {db, "CL=cdypflan"}, 2, "GO"},
      {"missing database", {"DB=nowhere.mdb", "GO"}, 1, "nowhere.mdb"},
      {"missing table", {db, "CL=nosuch", "GO"}, 1, "nosuch"},
      {"default table box", {db, "GO"}, 1, "Edit6"},
  };
  // The cases share one folder, so a file changed by one would also fail those after it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.exit_status, c.exit_status);
    // A search limited to position 0 is a prefix test: the message must open stderr.
    EXPECT_EQ(outcome.standard_error.rfind("kelvane: ", 0), 0u) << outcome.standard_error;
    EXPECT_NE(outcome.standard_error.find(c.said), std::string::npos) << outcome.standard_error;
    EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1Before);
  }
}

TEST_F(HeadlessRun, NoWindowOptionWinsOverADisplay) {
  const Outcome outcome = run_kelvane(
      scratch_.path(), {"--no-window", "DB=" + QString::fromStdString(kParamsMdb), "CL=cdypflan", "T=0", "GO"},
      /*with_display=*/true);
  EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=42\r\n");
}

TEST_F(HeadlessRun, HelpAndVersion) {
  const Outcome version = run({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  // Compared whole, newline included, so a new version number has to be entered here too.
  EXPECT_EQ(version.standard_output, "kelvane 1.0.0.0\n");
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  for (const char* option : {"DB=", "CL=", "T=", "GO", "!", "--no-window", "Example"}) {
    EXPECT_NE(help.standard_output.find(option), std::string::npos) << option;
  }
}

}  // namespace
