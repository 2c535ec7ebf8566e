// Run folders from a template: the named files are copies of their own, the
// rest links to the template; a failing run leaves no folder and the
// template as it was; names outside the run folder are refused.
#include "run_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "expect_error.h"
#include "fault_injecting_files.h"
#include "file_bytes.h"
#include "file_rewrite.h"
#include "manifest_json.h"
#include "manifest_verify.h"
#include "manifest.h"
#include "plan_check_error.h"
#include "resume_check.h"
#include "run_folder_run.h"
#include "run_test_kit.h"
#include "scratch_dir.h"
#include "sha256.h"
#include "template_copy.h"
#include "unflushed_files.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::write_bytes;

// Every file under `folder` with its bytes, links followed.
std::map<std::string, std::string> contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::follow_directory_symlink))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = read_bytes(entry.path());
  return files;
}

// A model folder: two parameter files, an input beside them, a folder of
// inputs no row names, and a read-only file in a read-only folder.
struct Model : testing::ScratchDir {
  fs::path model = path() / "model";
  Model() {
    fs::create_directories(model / "params" / "deep");
    fs::create_directories(model / "inputs");
    write_bytes(model / "params" / "crop.par", "a 1 2\n");
    write_bytes(model / "params" / "deep" / "soil.par", "k 0.5\n");
    write_bytes(model / "params" / "weather.dat", "w 9\n");
    write_bytes(model / "inputs" / "big.dat", std::string(100000, 'x'));
    write_bytes(model / "top.par", "t 3\n");
    ::chmod((model / "top.par").c_str(), 0640);
    struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, (model / "top.par").c_str(), old_times, 0);
    ::chmod((model / "params" / "deep").c_str(), 0555);
  }
  ~Model() { ::chmod((model / "params" / "deep").c_str(), 0755); }
};

// Runs the table through a run folder as the program does.
struct FolderRun : FileRun {
  FolderRun(std::string database, const std::string& from, const std::string& to) : FileRun(std::move(database)) {
    request.template_folder = from;
    request.run_folder = to;
  }
};

TEST(RunFolder, NamedFilesAreCopiesTheRestLinks) {
  Model dir;
  InFolder in(dir.path().string());
  const auto template_before = contents(dir.model);
  write_change_table(dir.file("plan.sqlite"), {{"params/crop.par", 1, 2, "7"},
                                               {"params\\deep\\soil.par", 1, 1, "0.7"},
                                               {"top.par", 1, 1, "4"}});
  const fs::path done = dir / "runs" / "1";
  FolderRun(dir.file("plan.sqlite"), "model", "runs/1").go();
  EXPECT_EQ(fs::current_path(), dir.path());  // the run ends where it started
  EXPECT_EQ(read_bytes(done / "params" / "crop.par"), "a 1 7\n");
  EXPECT_EQ(read_bytes(done / "params" / "deep" / "soil.par"), "k 0.7\n");
  EXPECT_EQ(read_bytes(done / "top.par"), "t 4\n");
  EXPECT_EQ(contents(dir.model), template_before);
  for (const char* copy : {"params", "params/deep", "params/crop.par", "params/deep/soil.par", "top.par"})
    EXPECT_FALSE(fs::is_symlink(done / copy)) << copy;
  // The rest are absolute links to the template: a folder no row reaches is one link.
  for (const char* link : {"params/weather.dat", "inputs"}) {
    ASSERT_TRUE(fs::is_symlink(done / link)) << link;
    EXPECT_EQ(fs::read_symlink(done / link), fs::canonical(dir.model) / link);
  }
  EXPECT_EQ(read_bytes(done / "inputs" / "big.dat").size(), 100000u);
  // A copy keeps mode and times; a run folder has no backups.
  struct stat status {};
  ASSERT_EQ(::stat((done / "top.par").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_FALSE(fs::exists(done / "top.par.bak"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "runs"), fs::directory_iterator()), 1);
}

TEST(RunFolder, CopyKeepsTimes) {
  Model dir;
  fs::create_directory(dir / "out");
  copy_file_keeping_times(system_files(), dir.model / "top.par", dir / "out" / "top.par");
  struct stat from {}, to {};
  ASSERT_EQ(::stat((dir.model / "top.par").c_str(), &from), 0);
  ASSERT_EQ(::stat((dir / "out" / "top.par").c_str(), &to), 0);
  EXPECT_EQ(to.st_mtim.tv_sec, from.st_mtim.tv_sec);
  EXPECT_EQ(to.st_mode, from.st_mode);
  EXPECT_EQ(read_bytes(dir / "out" / "top.par"), "t 3\n");
}

TEST(RunFolder, FailingRunLeavesNoFolderAndTheTemplateAsItWas) {
  const struct {
    const char* name;
    std::vector<TableRow> rows;
  } cases[] = {
      {"missing item", {{"top.par", 1, 1, "4"}, {"params/crop.par", 1, 9, "7"}}},
      {"missing file", {{"top.par", 1, 1, "4"}, {"params/nosuch.par", 1, 1, "7"}}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    Model dir;
    InFolder in(dir.path().string());
    const auto template_before = contents(dir.model);
    write_change_table(dir.file("plan.sqlite"), each.rows);
    try {
      FolderRun(dir.file("plan.sqlite"), "model", "runs/1").go();
      ADD_FAILURE() << "the run went through";
    } catch (const PlanCheckError&) {
      EXPECT_STREQ(each.name, "missing item");
    } catch (const RunFolderError& error) {
      EXPECT_STREQ(each.name, "missing file");
      // Named by the template and the run folder, never the temporary folder.
      const std::string message = error.what();
      EXPECT_NE(message.find("the template \"" + (dir / "model").string() + "\" has no \"params/nosuch.par\""),
                std::string::npos) << message;
      EXPECT_NE(message.find("run folder \"runs/1\" was not built"), std::string::npos) << message;
      EXPECT_EQ(message.find(".kelvane-"), std::string::npos) << message;
    }
    EXPECT_EQ(fs::current_path(), dir.path());
    EXPECT_TRUE(!fs::exists(dir / "runs") || fs::is_empty(dir / "runs"));  // not even the temporary folder
    EXPECT_EQ(contents(dir.model), template_before);
  }
}

TEST(RunFolder, FinishedFolderIsLeftAloneAnyOtherIsAnError) {
  Model dir;
  InFolder in(dir.path().string());
  write_change_table(dir.file("plan.sqlite"), {{"top.par", 1, 1, "4"}});
  FolderRun(dir.file("plan.sqlite"), "model", "runs/1").go();
  const fs::path done = dir / "runs" / "1";
  ASSERT_TRUE(fs::exists(done / "kelvane-run.json"));
  const auto before = contents(done);
  const auto changed_at = fs::last_write_time(done / "top.par");
  // Submitted again with the same rows: done, nothing touched.
  ::testing::internal::CaptureStdout();
  FolderRun(dir.file("plan.sqlite"), "model", "runs/1").go();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "runs/1: already done\n");
  EXPECT_EQ(contents(done), before);
  EXPECT_EQ(fs::last_write_time(done / "top.par"), changed_at);
  // Other rows for the same folder: an error naming it, and the folder stays.
  write_change_table(dir.file("other.sqlite"), {{"top.par", 1, 1, "5"}});
  testing::expect_throws_naming<RunFolderError>(
      [&] { FolderRun(dir.file("other.sqlite"), "model", "runs/1").go(); }, {"runs/1", "other rows", "left as it is"});
  EXPECT_EQ(contents(done), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "runs"), fs::directory_iterator()), 1);
}

// A folder done already is an outcome, not an error: entering it says so
// and touches nothing; a folder not yet there is entered; without --from
// there is no folder to find done.
TEST(RunFolder, EnteringAFolderDoneAlreadyIsAnOutcome) {
  Model dir;
  InFolder in(dir.path().string());
  write_change_table(dir.file("plan.sqlite"), {{"top.par", 1, 1, "4"}});
  FolderRun(dir.file("plan.sqlite"), "model", "runs/1").go();
  const fs::path done = dir / "runs" / "1";
  const auto before = contents(done);
  const std::vector<FileRows> rows = {{"top.par", {{1, 1, "4"}}, {}}};
  RunRequest request;
  request.template_folder = "model";
  request.run_folder = "runs/1";
  WrittenOnceFiles run_files(system_files());
  {
    RunFolderRun again(request, system_files(), run_files);
    EXPECT_EQ(again.enter(rows), FolderOutcome::kAlreadyDone);
    EXPECT_EQ(again.done_text(), "runs/1: already done");
  }
  EXPECT_EQ(fs::current_path(), dir.path());
  EXPECT_EQ(contents(done), before);

  request.run_folder = "runs/2";
  {
    RunFolderRun fresh(request, system_files(), run_files);
    EXPECT_EQ(fresh.enter(rows), FolderOutcome::kGoOn);
    // Inside the folder under its temporary name.
    EXPECT_EQ(fs::current_path().filename().string().rfind(".2.kelvane-", 0), 0u) << fs::current_path();
  }
  // Never placed: nothing of it stays.
  EXPECT_EQ(fs::current_path(), dir.path());
  EXPECT_FALSE(fs::exists(dir / "runs" / "2"));

  RunFolderRun none(RunRequest{}, system_files(), run_files);
  EXPECT_EQ(none.enter(rows), FolderOutcome::kGoOn);
  EXPECT_EQ(none.place(), FolderOutcome::kGoOn);
  EXPECT_EQ(none.done_text(), "");
}

TEST(RunFolder, RefusesNamesOutsideAndFoldersInTheWay) {
  Model dir;
  InFolder in(dir.path().string());
  for (const char* name : {"../model/top.par", "/etc/passwd", "params/../../x.par"}) {
    SCOPED_TRACE(name);
    testing::expect_throws_naming<RunFolderError>(
        [&] { names_inside_run_folder({{name, {{1, 1, "x"}}, {}}}); }, {name, "outside the run folder"});
  }
  testing::expect_throws_naming<RunFolderError>([] { RunFolderBuild("nosuch", "runs/1", system_files()); },
                                                {"--from=nosuch", "cannot be found"});
  testing::expect_throws_naming<RunFolderError>([] { RunFolderBuild("model", "model/runs/1", system_files()); },
                                                {"inside the template"});
  // A folder in the place, with no manifest of a finished run, stays.
  fs::create_directories(dir / "runs" / "2");
  write_bytes(dir / "runs" / "2" / "mine.txt", "keep");
  RunFolderBuild build("model", "runs/2", system_files());
  testing::expect_throws_naming<RunFolderError>([&] { build.already_done({}, "2"); },
                                                {"runs/2", "left as it is"});
  EXPECT_EQ(read_bytes(dir / "runs" / "2" / "mine.txt"), "keep");
}

// A model on the fault-injecting file system, and a run of one row in each
// of two folders through a run folder built from it, as the program makes it.
testing::FaultInjectingFiles model_on_fake_disk() {
  testing::FaultInjectingFiles files;
  files.put_file("/model/params/crop.par", "a 1 2\n");
  files.put_file("/model/params/weather.dat", "w 9\n");
  files.put_file("/model/top.par", "t 3\n", 0640);
  files.put_file("/model/inputs/big.dat", "x");
  files.add_folder("/runs");
  return files;
}

const std::vector<FileRows> kFakeRows = {{"params/crop.par", {{1, 2, "7"}}, {}}, {"top.par", {{1, 1, "4"}}, {}}};

void run_on_fake_disk(testing::FaultInjectingFiles& files) {
  SleepWaits no_pause{std::chrono::milliseconds(0)};
  RunFolderBuild build("/model", "/runs/1", files);
  ASSERT_FALSE(build.already_done(kFakeRows, std::nullopt));
  build.build(kFakeRows);
  file_update(build.run_files(), "params/crop.par", 1, 2, u"7", num_chars, no_pause, CodePage::windows_1252(), {});
  file_update(build.run_files(), "top.par", 1, 1, u"4", num_chars, no_pause, CodePage::windows_1252(), {});
  build.place();
}

const std::map<std::string, std::string> kFakeRunFolder = {
    {"inputs", "link /model/inputs"},
    {"params", "folder 493"},
    {"params/crop.par", "file a 1 7\n"},
    {"params/weather.dat", "link /model/params/weather.dat"},
    {"top.par", "file t 4\n"},
};

TEST(RunFolderOnTheFileSeam, BuiltFilledAndPlacedThroughTheSeam) {
  testing::FaultInjectingFiles files = model_on_fake_disk();
  const auto template_before = files.tree_of("/model");
  run_on_fake_disk(files);
  EXPECT_EQ(files.tree_of("/runs/1"), kFakeRunFolder);
  EXPECT_EQ(files.names_in("/runs"), std::set<std::string>{"1"});
  EXPECT_EQ(files.tree_of("/model"), template_before);
  EXPECT_EQ(files.node_of("/runs/1/top.par")->mode, 0640u);  // the template's, through the copy
  std::filesystem::path back;
  ASSERT_EQ(files.current_folder(back), 0);
  EXPECT_EQ(back, "/");
}

// A power loss at each operation of building, filling and placing, and
// after the build: the run folder is there whole or not at all (nothing is
// flushed, so a placed one may be undone too), the template is as it was,
// and a run folder not there is built on the next try.
TEST(RunFolderOnTheFileSeam, PowerLossAtAnyStepLeavesTheRunFolderWholeOrAbsent) {
  std::size_t count = 0;
  {
    testing::FaultInjectingFiles files = model_on_fake_disk();
    run_on_fake_disk(files);
    count = files.operations().size();
  }
  for (std::size_t cut = 1; cut <= count + 1; ++cut) {
    for (const bool data : {false, true}) {
      for (const bool entry : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "cut at " << cut << (data ? ", data kept" : "")
                                          << (entry ? ", entry of the run folder kept" : ""));
        testing::FaultInjectingFiles files = model_on_fake_disk();
        const auto template_before = files.tree_of("/model");
        files.cut_power_at(cut);
        try {
          run_on_fake_disk(files);
        } catch (const testing::PowerCut&) {
        }
        testing::PowerLoss loss{data, {}};
        if (entry) loss.keep_unflushed_entries.insert("/runs/1");
        files.restore_power(loss);
        EXPECT_EQ(files.tree_of("/model"), template_before);
        if (!files.names_in("/runs").contains("1")) run_on_fake_disk(files);
        // The build's empty lock file is removed unflushed, so a power loss
        // may keep it; it holds nothing and is no part of the run.
        auto tree = files.tree_of("/runs/1");
        tree.erase(".kelvane-build");
        EXPECT_EQ(tree, kFakeRunFolder);
      }
    }
  }
}

// A template entry that is no regular file (a link to a device, a FIFO) is
// refused by the check, with a manifest asked for too; nothing reads it, so
// the run ends at once rather than reading /dev/zero without end.
TEST(RunFolder, ATemplateEntryThatIsNoRegularFileIsRefusedUnread) {
  for (const char* name : {"zero.par", "fifo.par"}) {
    SCOPED_TRACE(name);
    Model dir;
    InFolder in(dir.path().string());
    fs::create_symlink("/dev/zero", dir.model / "zero.par");
    ASSERT_EQ(::mkfifo((dir.model / "fifo.par").c_str(), 0600), 0);
    write_change_table(dir.file("plan.sqlite"), {{"top.par", 1, 1, "4"}, {name, 1, 1, "7"}});
    FolderRun run(dir.file("plan.sqlite"), "model", "runs/1");
    run.request.manifest_path = "run.json";
    testing::expect_throws_naming<PlanCheckError>([&] { run.go(); }, {name, "not a regular file"});
    EXPECT_TRUE(fs::is_empty(dir / "runs"));
    EXPECT_EQ(read_bytes(dir.model / "top.par"), "t 3\n");
  }
}

// A template file nobody may write is still the run's to change in its
// own copy; the copy then keeps the template's mode.
TEST(RunFolder, AReadOnlyTemplateFileCanBeNamed) {
  Model dir;
  InFolder in(dir.path().string());
  ::chmod((dir.model / "top.par").c_str(), 0444);
  write_change_table(dir.file("plan.sqlite"), {{"top.par", 1, 1, "4"}});
  FolderRun(dir.file("plan.sqlite"), "model", "runs/1").go();
  EXPECT_EQ(read_bytes(dir / "runs" / "1" / "top.par"), "t 4\n");
  EXPECT_EQ(read_bytes(dir.model / "top.par"), "t 3\n");
  struct stat status {};
  ASSERT_EQ(::stat((dir / "runs" / "1" / "top.par").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0444U);
  ASSERT_EQ(::stat((dir.model / "top.par").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0444U);
}

struct stat status_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status;
}

// A named file is written by the run from the template's bytes, in one
// rewrite or row by row, a read-only one too: the finished folder holds a
// file of its own with the changes and the template's mode, and the
// template is not written (bytes, mode and time of change as they were).
TEST(RunFolder, NamedFilesAreWrittenFromTheTemplateWhichStaysAsItWas) {
  const struct {
    const char* name;
    mode_t mode;
    bool row_by_row;
  } cases[] = {
      {"in one rewrite", 0640, false},
      {"read-only", 0444, false},
      {"row by row", 0640, true},
      {"read-only, row by row", 0444, true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    Model dir;
    InFolder in(dir.path().string());
    const fs::path named = dir.model / "params" / "crop.par";
    ::chmod(named.c_str(), each.mode);
    const struct stat template_before = status_of(named);
    write_change_table(dir.file("plan.sqlite"), {{"params/crop.par", 1, 1, "5"}, {"params/crop.par", 1, 2, "4"}});
    FolderRun run(dir.file("plan.sqlite"), "model", "runs/1");
    if (each.row_by_row) run.request.pause_milliseconds = 1;
    run.go();
    EXPECT_EQ(run.waits.rewrites, each.row_by_row ? 2 : 1);
    const fs::path written = dir / "runs" / "1" / "params" / "crop.par";
    EXPECT_FALSE(fs::is_symlink(written));
    EXPECT_EQ(read_bytes(written), "a 5 4\n");
    const struct stat status = status_of(written);
    EXPECT_EQ(status.st_mode & 07777, each.mode);
    EXPECT_EQ(status.st_nlink, 1U);
    EXPECT_NE(status.st_ino, template_before.st_ino);
    EXPECT_EQ(read_bytes(named), "a 1 2\n");
    const struct stat template_after = status_of(named);
    EXPECT_EQ(template_after.st_mode, template_before.st_mode);
    EXPECT_EQ(template_after.st_mtim.tv_sec, template_before.st_mtim.tv_sec);
    EXPECT_EQ(template_after.st_mtim.tv_nsec, template_before.st_mtim.tv_nsec);
    EXPECT_EQ(template_after.st_ctim.tv_nsec, template_before.st_ctim.tv_nsec);
    InFolder run_folder((dir / "runs" / "1").string());
    const VerifyResult verified = verify_manifest(system_files(), "kelvane-run.json");
    EXPECT_TRUE(verified.mismatches.empty()) << mismatch_line(verified.mismatches.at(0));
  }
}

// Two spellings of one name in a table are one file of the run folder,
// though the folder is not there when the table is read: one turn, one
// line, one entry of the manifest, and the same run found done again.
TEST(RunFolder, OneFileNamedTwoWaysIsOneFile) {
  struct Counting : FolderRun {
    using FolderRun::FolderRun;
    void rows_read(const std::vector<FileRows>& files) override { files_read = files.size(); }
    void file_finished(const std::string& fname, std::size_t rows_applied) override {
      finished.emplace_back(fname, rows_applied);
    }
    std::size_t files_read = 0;
    std::vector<std::pair<std::string, std::size_t>> finished;
  };
  Model dir;
  InFolder in(dir.path().string());
  write_change_table(dir.file("plan.sqlite"), {{"params/crop.par", 1, 1, "5"}, {"./params/crop.par", 1, 2, "4"}});
  Counting run(dir.file("plan.sqlite"), "model", "runs/1");
  run.go();
  EXPECT_EQ(run.files_read, 1U);
  EXPECT_EQ(run.finished, (std::vector<std::pair<std::string, std::size_t>>{{"params/crop.par", 2}}));
  ASSERT_EQ(run.record.size(), 1U);
  EXPECT_EQ(run.waits.rewrites, 1);
  EXPECT_EQ(read_bytes(dir / "runs" / "1" / "params" / "crop.par"), "a 5 4\n");
  const nlohmann::json manifest = read_manifest_json(dir / "runs" / "1" / "kelvane-run.json", system_files());
  ASSERT_EQ(manifest.at("files").size(), 1U) << manifest.dump();
  EXPECT_EQ(manifest.at("files").at(0).at("fname"), "params/crop.par") << manifest.dump();
  EXPECT_EQ(manifest.at("files").at(0).at("rows").size(), 2U) << manifest.dump();
  ::testing::internal::CaptureStdout();
  Counting(dir.file("plan.sqlite"), "model", "runs/1").go();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "runs/1: already done\n");
}

// The same rows in another order of files, or under other spellings of
// their names, are the same run: done.
TEST(RunFolder, TheSameRowsInAnotherOrderAreDone) {
  Model dir;
  InFolder in(dir.path().string());
  write_change_table(dir.file("plan.sqlite"), {{"top.par", 1, 1, "4"}, {"params/crop.par", 1, 2, "7"}});
  FolderRun(dir.file("plan.sqlite"), "model", "runs/1").go();
  write_change_table(dir.file("reordered.sqlite"), {{"./params/crop.par", 1, 2, "7"}, {"top.par", 1, 1, "4"}});
  ::testing::internal::CaptureStdout();
  FolderRun(dir.file("reordered.sqlite"), "model", "runs/1").go();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "runs/1: already done\n");
}

// Right after the build --verify finds every file as the run left it, a
// name that is not UTF-8 included.
TEST(RunFolder, VerifyPassesRightAfterTheBuild) {
  Model dir;
  InFolder in(dir.path().string());
  write_bytes(dir.model / "cr\xf6p.par", "c 1\n");
  write_change_table(dir.file("plan.sqlite"), {{"cr\xf6p.par", 1, 1, "2"}, {"params/crop.par", 1, 2, "7"}});
  FolderRun(dir.file("plan.sqlite"), "model", "runs/1").go();
  InFolder run_folder((dir / "runs" / "1").string());
  const VerifyResult result = verify_manifest(system_files(), "kelvane-run.json");
  EXPECT_EQ(result.files, 2U);
  EXPECT_TRUE(result.mismatches.empty()) << mismatch_line(result.mismatches.at(0));
}

// Template entries that no row names, their names not UTF-8, are linked,
// recorded as the bytes they are, and found again: --verify and the resume
// see the folder whole. A changed linked file is counted apart from the
// written files, which still match.
TEST(RunFolder, LinkedNamesThatAreNotUtf8AreFoundAgain) {
  Model dir;
  InFolder in(dir.path().string());
  write_bytes(dir.model / "w\xe9" "ather.dat", "w 1\n");
  fs::create_directories(dir.model / "inp\xfcts");
  write_bytes(dir.model / "inp\xfcts" / "r\xe4in.dat", "r 2\n");
  write_change_table(dir.file("plan.sqlite"), {{"params/crop.par", 1, 2, "7"}});
  FolderRun(dir.file("plan.sqlite"), "model", "runs/1").go();
  {
    InFolder run_folder((dir / "runs" / "1").string());
    const VerifyResult result = verify_manifest(system_files(), "kelvane-run.json");
    EXPECT_EQ(result.files, 1U);
    EXPECT_EQ(result.matching_files, 1U);
    EXPECT_GE(result.template_entries, 2U);
    EXPECT_EQ(result.matching_template_entries, result.template_entries);
    EXPECT_TRUE(result.mismatches.empty()) << mismatch_line(result.mismatches.at(0));
  }
  ::testing::internal::CaptureStdout();
  FolderRun(dir.file("plan.sqlite"), "model", "runs/1").go();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "runs/1: already done\n");

  write_bytes(dir.model / "w\xe9" "ather.dat", "w 2, changed\n");
  InFolder run_folder((dir / "runs" / "1").string());
  const VerifyResult result = verify_manifest(system_files(), "kelvane-run.json");
  EXPECT_EQ(result.matching_files, 1U);
  EXPECT_EQ(result.matching_template_entries, result.template_entries - 1);
  ASSERT_EQ(result.mismatches.size(), 1U);
  EXPECT_EQ(result.mismatches[0].fname, "w\xe9" "ather.dat");
  EXPECT_EQ(result.mismatches[0].problem, "changed in the template since the folder was built");
}

// The run as the program makes it in a run folder: the rewrites and the
// manifest written without a flush, the folder placed by one rename.
void run_with_manifest_on_fake_disk(testing::FaultInjectingFiles& files) {
  SleepWaits no_pause{std::chrono::milliseconds(0)};
  UnflushedFiles unflushed(files);
  WrittenOnceFiles run_files(unflushed);
  RunFolderBuild build("/model", "/runs/1", files, &run_files);
  if (build.already_done(kFakeRows, std::nullopt)) return;
  build.build(kFakeRows);
  file_update(run_files, "params/crop.par", 1, 2, u"7", num_chars, no_pause, CodePage::windows_1252(), {});
  file_update(run_files, "top.par", 1, 1, u"4", num_chars, no_pause, CodePage::windows_1252(), {});
  Manifest manifest;
  manifest.table = {"/plan.csv", "plan", std::nullopt, rows_digest(kFakeRows)};
  manifest.files = {{{"params/crop.par", "", {}}, sha256_hex("a 1 2\n"), sha256_hex("a 1 7\n")},
                    {{"top.par", "", {}}, sha256_hex("t 3\n"), sha256_hex("t 4\n")}};
  write_manifest(manifest, kManifestFileName, run_files);
  build.place();
}

// What the resume check answers for the folder the fake disk holds: done,
// or not (torn, changed, or not there at all).
bool answered_done(testing::FaultInjectingFiles& files) {
  RunFolderBuild again("/model", "/runs/1", files);
  try {
    return again.already_done(kFakeRows, std::nullopt);
  } catch (const RunFolderError&) {
    return false;
  }
}

// The run folder as the run leaves it, without its own records.
std::map<std::string, std::string> work_of(const testing::FaultInjectingFiles& files) {
  auto tree = files.tree_of("/runs/1");
  tree.erase(".kelvane-build");
  tree.erase(std::string(kManifestFileName));
  return tree;
}

// A power loss at each operation of a run with its manifest, keeping any
// mix of unflushed data and entries: a folder that comes back is answered
// "already done" only when every file of it is as the run left it.
TEST(RunFolderOnTheFileSeam, PowerLossIsNeverAnsweredDoneUnlessWhole) {
  std::size_t count = 0;
  {
    testing::FaultInjectingFiles files = model_on_fake_disk();
    run_with_manifest_on_fake_disk(files);
    count = files.operations().size();
    // No flush at all, not even of the rename that places the folder.
    EXPECT_EQ(std::count_if(files.operations().begin(), files.operations().end(),
                            [](const std::string& operation) { return operation.starts_with("sync"); }),
              0);
    EXPECT_TRUE(answered_done(files));
    EXPECT_EQ(work_of(files), kFakeRunFolder);
  }
  std::size_t done_after_loss = 0;
  for (std::size_t cut = 1; cut <= count + 1; ++cut) {
    for (const bool data : {false, true}) {
      // Entries kept: none unflushed, the run folder's own, or every one
      // under /runs (the system wrote them all back in time).
      for (const int entries : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "cut at " << cut << (data ? ", data kept" : "") << ", entries kept "
                                          << entries);
        testing::FaultInjectingFiles files = model_on_fake_disk();
        files.cut_power_at(cut);
        try {
          run_with_manifest_on_fake_disk(files);
        } catch (const testing::PowerCut&) {
        }
        testing::PowerLoss loss{data, {}};
        if (entries >= 1) loss.keep_unflushed_entries.insert("/runs/1");
        if (entries == 2)
          for (const auto& entry : files.tree_of("/runs")) loss.keep_unflushed_entries.insert("/runs/" + entry.first);
        files.restore_power(loss);
        if (!answered_done(files)) continue;
        ++done_after_loss;
        EXPECT_EQ(work_of(files), kFakeRunFolder);
      }
    }
  }
  // The cases kept whole by the loss are still taken as done.
  EXPECT_GT(done_after_loss, 0u);
}

// The operations of the fake disk that start and end so
// ("rename", "-> top.par": each rename onto top.par).
std::size_t count_operations(const testing::FaultInjectingFiles& files, std::string_view starting,
                             std::string_view ending = "") {
  return static_cast<std::size_t>(std::count_if(
      files.operations().begin(), files.operations().end(), [&](const std::string& operation) {
        return operation.starts_with(starting) && operation.ends_with(ending);
      }));
}

// What a run writes in a run folder built on the fake disk, file by file,
// and what the finished folder then holds: each named file is read from the
// template once and written once (no copy, one new file, one rename onto
// its name), a read-only one is the run's to write again and ends with the
// template's mode, and one the run never wrote is a copy of the template's.
TEST(RunFolderOnTheFileSeam, NamedFilesAreReadFromTheTemplateAndWrittenOnce) {
  struct Write {
    const char* fname;
    int item;
    const char16_t* text;
  };
  const struct {
    const char* name;
    std::vector<FileRows> rows;
    std::vector<Write> writes;
    std::map<std::string, std::string> named;  // as tree_of shows them
    std::size_t copies;
  } cases[] = {
      {"each written once", kFakeRows, {{"params/crop.par", 2, u"7"}, {"top.par", 1, u"4"}},
       {{"params/crop.par", "file a 1 7\n"}, {"top.par", "file t 4\n"}}, 0},
      {"read-only, written twice", {{"ro.par", {{1, 1, "3"}, {1, 2, "2"}}, {}}},
       {{"ro.par", 1, u"3"}, {"ro.par", 2, u"2"}}, {{"ro.par", "file r 3 2\n"}}, 0},
      {"one never written", kFakeRows, {{"params/crop.par", 2, u"7"}},
       {{"params/crop.par", "file a 1 7\n"}, {"top.par", "file t 3\n"}}, 1},
      {"named in another spelling", {{"./params//crop.par", {{1, 2, "7"}}, {}}}, {{"./params//crop.par", 2, u"7"}},
       {{"params/crop.par", "file a 1 7\n"}}, 0},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    testing::FaultInjectingFiles files = model_on_fake_disk();
    files.put_file("/model/ro.par", "r 1 1\n", 0444);
    const auto template_before = files.tree_of("/model");
    SleepWaits no_pause{std::chrono::milliseconds(0)};
    RunFolderBuild build("/model", "/runs/1", files);
    build.build(each.rows);
    for (const Write& write : each.writes)
      file_update(build.run_files(), write.fname, 1, write.item, write.text, num_chars, no_pause, CodePage::windows_1252(), {});
    ASSERT_TRUE(build.place());
    const auto tree = files.tree_of("/runs/1");
    for (const auto& [name, entry] : each.named) {
      EXPECT_EQ(tree.at(name), entry) << name;
      EXPECT_EQ(files.node_of("/runs/1/" + name)->mode, files.node_of("/model/" + name)->mode) << name;
    }
    EXPECT_EQ(files.tree_of("/model"), template_before);
    EXPECT_EQ(files.node_of("/model/ro.par")->mode, 0444U);
    EXPECT_EQ(files.node_of("/model/top.par")->mode, 0640U);
    // The build's lock file, then one new file per write; nothing copied
    // from the template but what the run did not write.
    EXPECT_EQ(count_operations(files, "create"), 1 + each.writes.size() + each.copies);
    EXPECT_EQ(count_operations(files, "copy /model") + count_operations(files, "clone /model"), each.copies);
    for (const Write& write : each.writes) {
      const auto written = std::count_if(each.writes.begin(), each.writes.end(), [&](const Write& other) {
        return std::string_view(other.fname) == write.fname;
      });
      EXPECT_EQ(count_operations(files, "rename", std::string("-> ") + write.fname), written) << write.fname;
      EXPECT_EQ(count_operations(files, "open /model/" + fs::path(write.fname).lexically_normal().string()), 1U)
          << write.fname;
    }
  }
}

}  // namespace
}  // namespace kelvane
