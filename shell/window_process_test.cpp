// `kelvane` on its window path (a display named, drawn offscreen): it starts
// the window program, which runs and ends with the run's exit status; Qt
// takes nothing from the command line, whose "-" arguments are the tool's.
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

// How the program ended and what it wrote to standard error, which the tests print when a check
// fails.
struct Outcome {
  int exit_status;
  std::string standard_error;
};

// Runs the program to its end in `folder`, where the files named in the table lie. The checks
// inside are EXPECT, because gtest's ASSERT can't be used in a function that returns a value.
Outcome run_on_display(const QString& folder, const QStringList& arguments) {
  QProcess process;
  process.setWorkingDirectory(folder);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Removed so that DISPLAY alone names a display, whatever desktop session the tests are started
  // from.
  environment.remove("WAYLAND_DISPLAY");
  environment.insert("DISPLAY", ":99");  // takes the window path; nothing is drawn there
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(environment);
  process.start(QString::fromUtf8(KELVANE_EXECUTABLE), arguments);
  // Nobody is there to close a window, so the program has to end by itself within a minute.
  EXPECT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  return {process.exitCode(), process.readAllStandardError().toStdString()};
}

TEST(WindowProcess, RunsTheTableInTheWindowProgramAndEndsWithItsStatus) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const fs::path dir = scratch.path().toStdString();
  write_cdypflan_files(dir);
  // Exit status 0 alone could also come from a program that did nothing; the changed files below
  // show that the run took place.
  const Outcome outcome =
      run_on_display(scratch.path(), {"DB=" + QString::fromStdString(kParamsMdb), "CL=cdypflan", "T=0", "GO", "!"});
  EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
  EXPECT_EQ(read_bytes(dir / "para1.txt"), kPara1After);
  EXPECT_EQ(read_bytes(dir / "para3.txt"), "v=42");
}

// Were Qt to see these options, it would take them and their value "nosuch" off the command line,
// and the tool could not refuse them. Status 2, the option's name in the message and an untouched
// file show that the tool read them itself.
TEST(WindowProcess, QtsOwnOptionsAreUnknownOptionsAndNothingRuns) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const fs::path dir = scratch.path().toStdString();
  // Written once for the three options: a refused command line changes no file, so each round
  // finds them as they were.
  write_cdypflan_files(dir);
  for (const char* qt_option : {"-platform", "-qwindowtitle", "-style"}) {
    const QString option = QString::fromLatin1(qt_option);
    const Outcome outcome = run_on_display(
        scratch.path(), {option, "nosuch", "DB=" + QString::fromStdString(kParamsMdb), "CL=cdypflan", "T=0", "GO", "!"});
    EXPECT_EQ(outcome.exit_status, 2) << option.toStdString();
    EXPECT_NE(outcome.standard_error.find("unknown option \"" + option.toStdString() + "\""), std::string::npos)
        << outcome.standard_error;
    EXPECT_EQ(read_bytes(dir / "para1.txt"), kPara1Before);
  }
}

}  // namespace
