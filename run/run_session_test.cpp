// A whole run session on the fault-injecting file system, under names that
// only it holds: the check, the backups, the rewrites, the report, the
// capture, the manifest, the dry run, the restore and a run folder built
// from a template all go through the file system the session is given. A
// step that reached the real disk instead would find nothing there (the
// fake's root is nowhere on disk), miss what only the fake knows (a folder
// on the kernel's file system) or leave something behind: the real
// current folder is an empty scratch folder that must stay empty, the
// fake's root must stay absent and the database's folder as it was.
#include "run_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "connection_string.h"
#include "fault_injecting_files.h"
#include "plan_check_error.h"
#include "file_bytes.h"
#include "run_test_kit.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;

// No such folder on the real disk: the test says so before it begins.
const fs::path kRoot = "/kelvane-files-of-the-fake-only";
const fs::path kWork = kRoot / "work";

struct FakeDiskRun : RunObserver {
  FakeDiskRun() {
    EXPECT_FALSE(fs::exists(fs::symlink_status(kRoot))) << kRoot << " is on the real disk";
    write_change_table(database, {{"crop.par", 1, 2, "9"}, {"sub/soil.par", 1, 1, "0.7"}});
    database_bytes = testing::read_bytes(database);
    disk.put_file(kWork / "crop.par", "a 1 2\r\n");
    disk.put_file(kWork / "sub" / "soil.par", "k 0.5\r\n");
    disk.add_folder(kRoot / "out");
    disk.put_file(kRoot / "model" / "crop.par", "a 1 2\r\n");
    disk.put_file(kRoot / "model" / "sub" / "soil.par", "k 0.5\r\n");
    disk.put_file(kRoot / "model" / "weather.dat", "w 9\r\n");
    EXPECT_EQ(disk.change_folder(kWork), 0);
  }

  // The session as the window or the command line makes it, on the fake.
  RunSession session(RunRequest request) {
    const auto connect = [this] {
      access_con.set_connection_string(build_connection_string(database));
      access_con.Open();
    };
    return {{access_con, connect, [] { return std::string("plan"); }},
            std::move(request),
            disk,
            *this,
            waits,
            standard_output,
            [](const std::exception_ptr&) { ADD_FAILURE() << "a second error"; }};
  }

  void expect_real_disk_untouched() const {
    EXPECT_FALSE(fs::exists(fs::symlink_status(kRoot))) << kRoot << " appeared on the real disk";
    EXPECT_TRUE(fs::is_empty(real_current_folder.path())) << "the run wrote into the real current folder";
    EXPECT_TRUE(fs::equivalent(fs::current_path(), real_current_folder.path())) << "the run changed folder";
    std::vector<std::string> beside_database;
    for (const auto& entry : fs::directory_iterator(database_folder.path()))
      beside_database.push_back(entry.path().filename().string());
    EXPECT_EQ(beside_database, std::vector<std::string>{"plan.sqlite"});
    EXPECT_EQ(testing::read_bytes(database), database_bytes);
  }

  std::string bytes(const fs::path& path) const { return disk.bytes_of(path).value_or("(none)"); }

  testing::FaultInjectingFiles disk;
  // The table is read by the database library itself, so it lies on the real disk.
  testing::ScratchDir database_folder;
  std::string database = database_folder.file("plan.sqlite");
  std::string database_bytes;
  testing::ScratchDir real_current_folder;
  InFolder in{real_current_folder.path().string()};
  Connection access_con{system_files()};
  CountingWaits waits;
  std::ostringstream standard_output;
};

TEST(RunSessionOnTheFake, RunDryRunAndRestoreTouchOnlyTheFake) {
  FakeDiskRun fake;
  RunRequest request;
  request.report_path = "report.csv";
  request.capture_path = "capture.csv";
  request.manifest_path = (kRoot / "out" / "run.json").string();
  RunSession run = fake.session(request);
  run.run();
  EXPECT_TRUE(run.finished());
  EXPECT_EQ(fake.bytes(kWork / "crop.par"), "a 1 9\r\n");
  EXPECT_EQ(fake.bytes(kWork / "crop.par.bak"), "a 1 2\r\n");
  EXPECT_EQ(fake.bytes(kWork / "sub" / "soil.par"), "k 0.7\r\n");
  EXPECT_EQ(fake.bytes(kWork / "sub" / "soil.par.bak"), "k 0.5\r\n");
  EXPECT_NE(fake.bytes(kWork / "report.csv").find("sub/soil.par"), std::string::npos) << fake.bytes(kWork / "report.csv");
  EXPECT_NE(fake.bytes(kWork / "capture.csv").find("sub/soil.par"), std::string::npos)
      << fake.bytes(kWork / "capture.csv");
  EXPECT_NE(fake.bytes(kRoot / "out" / "run.json").find("\"crop.par\""), std::string::npos)
      << fake.bytes(kRoot / "out" / "run.json");
  fake.expect_real_disk_untouched();

  RunRequest dry = request;
  dry.dry_run = true;
  dry.report_path = "plan.csv";
  fake.session(dry).dry_run([](const RunRecord& record) { EXPECT_EQ(record.size(), 2U); });
  EXPECT_EQ(fake.bytes(kWork / "crop.par"), "a 1 9\r\n");
  EXPECT_NE(fake.bytes(kWork / "plan.csv"), "(none)");
  fake.expect_real_disk_untouched();

  RunRequest restore;
  restore.restore = true;
  std::vector<RestoreOutcome> outcomes;
  fake.session(restore).restore([&](const std::vector<RestoreOutcome>& shown) { outcomes = shown; });
  ASSERT_EQ(outcomes.size(), 2U);
  for (const RestoreOutcome& outcome : outcomes) EXPECT_EQ(outcome.problem, "") << outcome.fname;
  EXPECT_EQ(fake.bytes(kWork / "crop.par"), "a 1 2\r\n");
  EXPECT_EQ(fake.bytes(kWork / "sub" / "soil.par"), "k 0.5\r\n");
  fake.expect_real_disk_untouched();
}

// Which file system a file is on is asked of the fake too: only the fake
// knows that its folder "sub" is the kernel's, so a check that asked the
// real disk would find nothing there and let the file through.
TEST(RunSessionOnTheFake, TheCheckAsksTheFakeWhichFileSystemAFileIsOn) {
  FakeDiskRun fake;
  fake.disk.mount_kernel_file_system(kWork / "sub", "sysfs");
  RunRequest dry;
  dry.dry_run = true;
  try {
    fake.session(dry).dry_run([](const RunRecord&) {});
    ADD_FAILURE() << "the dry run passed a file of the kernel's file system";
  } catch (const PlanCheckError& error) {
    ASSERT_EQ(error.record().size(), 2U);
    EXPECT_EQ(error.record()[0].problem, "");
    EXPECT_EQ(error.record()[1].problem,
              "names a file of the system (on the kernel's sysfs file system), not a parameter file");
  }
  fake.expect_real_disk_untouched();
}

TEST(RunSessionOnTheFake, ARunFolderIsBuiltPlacedAndFoundDoneOnTheFake) {
  FakeDiskRun fake;
  RunRequest request;
  request.template_folder = "../model";
  request.run_folder = "../runs/1";
  request.run_id = std::nullopt;
  request.report_path = "report.csv";
  const std::map<std::string, std::string> template_before = fake.disk.tree_of(kRoot / "model");
  RunSession run = fake.session(request);
  run.run();
  EXPECT_TRUE(run.finished());
  const fs::path done = kRoot / "runs" / "1";
  EXPECT_EQ(fake.bytes(done / "crop.par"), "a 1 9\r\n");
  EXPECT_EQ(fake.bytes(done / "sub" / "soil.par"), "k 0.7\r\n");
  EXPECT_EQ(fake.bytes(done / "weather.dat"), "w 9\r\n");  // a link to the template's
  EXPECT_NE(fake.bytes(done / "kelvane-run.json").find("\"crop.par\""), std::string::npos);
  EXPECT_EQ(fake.bytes(kWork / "crop.par"), "a 1 2\r\n");  // the working folder's files are not the run's
  EXPECT_NE(fake.bytes(kWork / "report.csv"), "(none)");
  EXPECT_EQ(fake.disk.tree_of(kRoot / "model"), template_before);
  std::filesystem::path current;
  EXPECT_EQ(fake.disk.current_folder(current), 0);
  EXPECT_EQ(current, kWork);  // back where it started
  fake.expect_real_disk_untouched();

  fake.session(request).run();
  EXPECT_EQ(fake.standard_output.str(), "../runs/1: already done\n");
  fake.expect_real_disk_untouched();
}

// A template folder that no row needs is linked without being read: one the
// user may not read, beside the named files or inside a linked folder,
// builds as the others do, and the run folder is found done after. On the
// fake, whose rights are the owner's: root reads any folder on a real disk.
TEST(RunSessionOnTheFake, AnUnreadableTemplateFolderNoRowNeedsIsLinked) {
  FakeDiskRun fake;
  fake.disk.add_folder(kRoot / "model" / "private", 0);
  fake.disk.put_file(kRoot / "model" / "inputs" / "big.dat", "x");
  fake.disk.add_folder(kRoot / "model" / "inputs" / "locked", 0300);
  RunRequest request;
  request.template_folder = "../model";
  request.run_folder = "../runs/1";
  fake.session(request).run();
  const fs::path done = kRoot / "runs" / "1";
  EXPECT_EQ(fake.bytes(done / "crop.par"), "a 1 9\r\n");
  EXPECT_EQ(fake.disk.tree_of(done).at("private"), "link " + (kRoot / "model" / "private").string());
  EXPECT_EQ(fake.disk.tree_of(done).at("inputs"), "link " + (kRoot / "model" / "inputs").string());
  fake.session(request).run();
  EXPECT_EQ(fake.standard_output.str(), "../runs/1: already done\n");
  fake.expect_real_disk_untouched();
}

}  // namespace
}  // namespace kelvane
