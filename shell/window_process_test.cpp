// The executable on its window path (a display named, drawn offscreen):
// Qt takes nothing from the command line, and the exit status is the run's.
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

TEST(WindowProcess, QtsOwnOptionsAreArgumentsThatMatchNothing) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const fs::path dir = scratch.path().toStdString();
  write_cdypflan_files(dir);
  QProcess process;
  process.setWorkingDirectory(scratch.path());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("WAYLAND_DISPLAY");
  environment.insert("DISPLAY", ":99");  // takes the window path; nothing is drawn there
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(environment);
  process.start(QString::fromUtf8(KELVANE_EXECUTABLE),
                {"-platform", "nosuch", "-qwindowtitle", "Foo", "-style", "nosuch",
                 "DB=" + QString::fromStdString(kParamsMdb), "CL=cdypflan", "T=0", "GO", "!"});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  EXPECT_EQ(read_bytes(dir / "para1.txt"), kPara1After);
  EXPECT_EQ(read_bytes(dir / "para3.txt"), "v=42\n");
}

}  // namespace
