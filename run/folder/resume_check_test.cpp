// The resume check and --rebuild: a folder in place is answered "already
// done" only when it is whole; each way a folder can be torn or changed is
// named, and --rebuild removes only a folder that a build from the template
// made.
#include "resume_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "build_lock.h"
#include "expect_error.h"
#include "file_bytes.h"
#include "manifest_verify.h"
#include "run_test_kit.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::write_bytes;

struct FolderRun : FileRun {
  FolderRun(std::string database, bool rebuild = false) : FileRun(std::move(database)) {
    request.template_folder = "model";
    request.run_folder = "runs/7";
    request.rebuild = rebuild;
  }
};

// A template with a named file, another file beside it, and a linked folder.
struct Built : testing::ScratchDir {
  fs::path model = path() / "model";
  fs::path done = path() / "runs" / "7";
  InFolder in{path().string()};
  Built() {
    fs::create_directories(model / "weather");
    write_bytes(model / "crop.par", "a 1 2\n");
    write_bytes(model / "soil.par", "k 0.5\n");
    write_bytes(model / "weather" / "rain.dat", "r 3\n");
    write_change_table(file("plan.sqlite"), {{"crop.par", 1, 2, "7"}, {"soil.par", 1, 1, "0.9"}});
    FolderRun(file("plan.sqlite")).go();
  }
  // The run asked again: what it prints, or the message it fails with.
  std::string again(bool rebuild = false) {
    ::testing::internal::CaptureStdout();
    try {
      FolderRun(file("plan.sqlite"), rebuild).go();
    } catch (const std::exception& error) {
      ::testing::internal::GetCapturedStdout();
      return error.what();
    }
    return ::testing::internal::GetCapturedStdout();
  }
};

void set_mtime(const fs::path& path, long seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(ResumeCheck, WholeFolderIsDoneAndModelOutputsDoNotCount) {
  Built dir;
  write_bytes(dir.done / "result.out", "14.6\n");  // what the model wrote later
  EXPECT_EQ(dir.again(), "runs/7: already done\n");
}

TEST(ResumeCheck, EachDifferenceIsNamedByResumeAndVerify) {
  const struct {
    const char* name;
    std::function<void(Built&)> spoil;
    const char* resume;
    const char* verified;  // a line --verify lists; none where the manifest itself is torn
  } cases[] = {
      {"edited", [](Built& b) { write_bytes(b.done / "crop.par", "a 1 8\n"); },
       "runs/7: crop.par differs from what the build wrote", "crop.par: changed since the run"},
      {"truncated", [](Built& b) { fs::resize_file(b.done / "soil.par", 2); },
       "runs/7: soil.par differs from what the build wrote", "soil.par: changed since the run"},
      {"deleted", [](Built& b) { fs::remove(b.done / "soil.par"); }, "runs/7: soil.par is missing",
       "soil.par: missing"},
      {"link changed",
       [](Built& b) {
         fs::remove(b.done / "weather");
         fs::create_directory_symlink(b.path(), b.done / "weather");
       },
       "runs/7: weather no longer links to the template", "weather: no longer links to the template"},
      {"link deleted", [](Built& b) { fs::remove(b.done / "weather"); }, "runs/7: weather is missing",
       "weather: is missing"},
      {"template file changed", [](Built& b) { write_bytes(b.model / "weather" / "rain.dat", "r 30\n"); },
       "runs/7: the template changed since the folder was built: weather/rain.dat",
       "weather/rain.dat: changed in the template since the folder was built"},
      {"template file touched", [](Built& b) { set_mtime(b.model / "weather" / "rain.dat", 1000); },
       "the template changed since the folder was built: weather/rain.dat", "weather/rain.dat"},
      {"manifest torn", [](Built& b) { fs::resize_file(b.done / "kelvane-run.json", 100); },
       "runs/7: the manifest is incomplete", nullptr},
      {"manifest empty", [](Built& b) { fs::resize_file(b.done / "kelvane-run.json", 0); },
       "runs/7: the manifest is incomplete", nullptr},
      {"files emptied",
       [](Built& b) {
         nlohmann::json json = nlohmann::json::parse(read_bytes(b.done / "kelvane-run.json"));
         json["files"] = nlohmann::json::array();
         write_bytes(b.done / "kelvane-run.json", json.dump());
       },
       "runs/7: the manifest lists no file, though the build applied rows", nullptr},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    Built dir;
    each.spoil(dir);
    const std::string message = dir.again();
    EXPECT_NE(message.find(each.resume), std::string::npos) << message;
    EXPECT_NE(message.find("--rebuild"), std::string::npos) << message;
    if (!each.verified) continue;
    InFolder inside(dir.done.string());
    std::string lines;
    for (const VerifyMismatch& mismatch : verify_manifest(system_files(), "kelvane-run.json").mismatches)
      lines += mismatch_line(mismatch) + "\n";
    EXPECT_NE(lines.find(each.verified), std::string::npos) << lines;
  }
}

TEST(ResumeCheck, RebuildRebuildsABuiltFolderAndRefusesAnyOther) {
  Built dir;
  write_bytes(dir.done / "crop.par", "edited\n");
  write_bytes(dir.done / "result.out", "101.1\n");
  EXPECT_EQ(dir.again(true), "");
  EXPECT_EQ(read_bytes(dir.done / "crop.par"), "a 1 7\n");
  EXPECT_FALSE(fs::exists(dir.done / "result.out"));
  EXPECT_EQ(dir.again(), "runs/7: already done\n");
  // A torn manifest beside the build's links still shows the build.
  fs::resize_file(dir.done / "kelvane-run.json", 0);
  EXPECT_EQ(dir.again(true), "");
  EXPECT_EQ(dir.again(), "runs/7: already done\n");
  // Anything else is left as it is.
  fs::create_directories(dir / "runs" / "8");
  write_bytes(dir / "runs" / "8" / "kelvane-run.json", "{}");
  write_bytes(dir / "runs" / "8" / "mine.txt", "keep");
  FolderRun other(dir.file("plan.sqlite"), true);
  other.request.run_folder = "runs/8";
  testing::expect_throws_naming<RunFolderError>([&] { other.go(); }, {"runs/8", "was not built from", "left as it is"});
  EXPECT_EQ(read_bytes(dir / "runs" / "8" / "mine.txt"), "keep");
  // Only the run folders are there: nothing temporary left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "runs"), fs::directory_iterator()), 2);
}

TEST(BuildLock, DeadBuildsAreRemovedLiveOnesKept) {
  testing::ScratchDir dir;
  fs::create_directories(dir / "runs");
  std::unique_ptr<HeldLock> live;
  const fs::path working = make_locked_folder(system_files(), dir / "runs" / "7", live);
  write_bytes(working / "crop.par", "x");
  std::unique_ptr<HeldLock> gone;
  const fs::path dead = make_locked_folder(system_files(), dir / "runs" / "7", gone);
  write_bytes(dead / "crop.par", "x");
  gone.reset();  // as when its process was killed
  fs::create_directories(dir / "runs" / ".8.kelvane-abcdef");  // another run folder's
  EXPECT_EQ(remove_dead_builds(system_files(), dir / "runs" / "7"), 1);
  EXPECT_TRUE(fs::exists(working / "crop.par"));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(dir / "runs" / ".8.kelvane-abcdef"));
}


// A build killed outright keeps its lock no longer: the next build of the
// same folder removes what it left, and only that.
TEST(BuildLock, KilledBuildsFolderIsRemovedByTheNextBuild) {
  Built dir;
  const fs::path runs = dir / "runs";
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    try {
      std::unique_ptr<HeldLock> lock;
      const fs::path working = make_locked_folder(system_files(), runs / "8", lock);
      write_bytes(working / "crop.par", "half");
      ::raise(SIGKILL);
    } catch (...) {
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(std::distance(fs::directory_iterator(runs), fs::directory_iterator()), 2);  // 7 and the dead one
  FolderRun next(dir.file("plan.sqlite"));
  next.request.run_folder = "runs/8";
  next.go();
  EXPECT_EQ(read_bytes(runs / "8" / "crop.par"), "a 1 7\n");
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(runs)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"7", "8"}));
}

}  // namespace
}  // namespace kelvane
