// A file's turn (its backup and three rows, each with the checks before
// changing) on the fault-injecting file system, with and without files that
// have no name until they are linked, and with backups made as a second
// name of the file or, where the file system has no hard links, as copies:
// a power loss at every operation, and a failure of every operation, must
// leave the parameter file whole and a backup worth having, and the next
// run must take the file as the killed one left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "backup_copy.h"
#include "fault_injecting_files.h"
#include "file_errors.h"
#include "file_rewrite.h"
#include "file_turn_lock.h"
#include "rewrite_checks.h"

namespace kelvane {
namespace {

using testing::FaultInjectingFiles;
using testing::PowerCut;
using testing::PowerLoss;

const std::filesystem::path kFolder = "/models";
const std::filesystem::path kFile = "/models/crop.par";
const std::filesystem::path kBackup = "/models/crop.par.bak";
const std::string kOlderBackup = "from an earlier run\r\n";

struct Row {
  std::int32_t line;
  std::int32_t item;
  std::u16string text;
};
const Row kRows[] = {{1, 1, u"10"}, {2, 2, u"40"}, {1, 2, u"20"}};
// The file before the turn and after each row.
const std::string kStates[] = {"a 1 2\r\nb 3 4\r\n", "a 10 2\r\nb 3 4\r\n",
                               "a 10 2\r\nb 3 40\r\n", "a 10 20\r\nb 3 40\r\n"};

// Whether the file system can make files without a name (O_TMPFILE).
bool g_unnamed_files = true;
// Whether it gives files second names (hard links).
bool g_hard_links = true;

FaultInjectingFiles files_before_the_turn() {
  FaultInjectingFiles files;
  files.allow_unnamed_files(g_unnamed_files);
  files.allow_hard_links(g_hard_links);
  files.add_folder(kFolder);
  files.put_file(kFile, kStates[0]);
  files.put_file(kBackup, kOlderBackup);
  return files;
}

// How far a turn got: whatever has returned is done.
struct Progress {
  bool backup_done = false;
  int rows_done = 0;
};

// Whether the backup is finished by the first rewrite, just before it
// replaces the file (its write-back running meanwhile), as a run does; or
// before the first rewrite.
bool g_backup_in_first_rewrite = true;

void run_turn(FaultInjectingFiles& files, Progress& progress, int rows = 3) {
  SleepWaits no_pause{std::chrono::milliseconds(0)};
  PendingBackup backup = start_backup_copy(kFile.string(), files);
  if (!g_backup_in_first_rewrite) {
    backup.finish();
    progress.backup_done = true;
  }
  BackupFirstWaits waits(no_pause, backup);
  try {
    for (int row = 0; row < rows; ++row) {
      file_update(files, kFile.string(), kRows[row].line, kRows[row].item, kRows[row].text, num_chars,
                  waits, CodePage::windows_1252(), RewriteOptions{});
      ++progress.rows_done;
      progress.backup_done = true;
    }
  } catch (...) {
    backup.finish_quietly();
    throw;
  }
  backup.finish();
  progress.backup_done = true;
}

// What may reach the disk besides what was flushed: nothing, the data, the
// folder entries of either name, or everything.
std::vector<PowerLoss> power_losses() {
  std::vector<PowerLoss> losses;
  for (const bool data : {false, true}) {
    for (const auto& names : std::vector<std::set<std::filesystem::path>>{
             {}, {kFile}, {kBackup}, {kFile, kBackup}}) {
      losses.push_back({data, names});
    }
  }
  return losses;
}

std::string describe(const PowerLoss& loss) {
  std::string words = loss.keep_unflushed_data ? "unflushed data kept" : "unflushed data lost";
  for (const auto& name : loss.keep_unflushed_entries) words += ", entry of " + name.string() + " kept";
  return words;
}

std::size_t operations_of_a_whole_turn() {
  FaultInjectingFiles files = files_before_the_turn();
  Progress progress;
  run_turn(files, progress);
  EXPECT_EQ(files.bytes_of(kFile), kStates[3]);
  EXPECT_EQ(files.bytes_of(kBackup), kStates[0]);
  EXPECT_EQ(files.names_in(kFolder), (std::set<std::string>{"crop.par", "crop.par.bak"}));
  // The walk is over the order it means to walk: a backup linked in the
  // first rewrite copies nothing.
  const bool linked = g_hard_links && g_backup_in_first_rewrite;
  const auto copies = std::ranges::count_if(files.operations(), [](const std::string& each) {
    return each.starts_with("copy /") || each.starts_with("clone /");
  });
  EXPECT_EQ(copies == 0, linked);
  return files.operations().size();
}

// The next run's turn as a run takes it, after whatever the killed one
// left: the turn lock that removes leftovers, the check, the backup, the
// rows. Fails where the file is refused.
void run_next_turn(FaultInjectingFiles& files) {
  SleepWaits no_pause{std::chrono::milliseconds(0)};
  LeftoverSweep sweep;
  const FileTurnLock turn(kFile.string(), no_pause, files, sweep);
  check_rewritable(kFile, files);
  PendingBackup backup = start_backup_copy(kFile.string(), files);
  BackupFirstWaits waits(no_pause, backup);
  for (const Row& row : kRows)
    file_update(files, kFile.string(), row.line, row.item, row.text, num_chars, waits, CodePage::windows_1252(),
                RewriteOptions{});
  backup.finish();
}

class CrashConsistency : public ::testing::TestWithParam<std::tuple<bool, bool, bool>> {
 protected:
  void SetUp() override { std::tie(g_unnamed_files, g_hard_links, g_backup_in_first_rewrite) = GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(NewFilesAndBackups, CrashConsistency,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Unnamed" : "Named") +
                                  (std::get<1>(info.param) ? "Linked" : "Copied") +
                                  (std::get<2>(info.param) ? "BackupInFirstRewrite" : "BackupFirst");
                         });

TEST_P(CrashConsistency, PowerLossAtAnyPointLeavesAWholeFileAndItsBackup) {
  const std::size_t count = operations_of_a_whole_turn();
  std::vector<std::string> operations;
  {
    FaultInjectingFiles files = files_before_the_turn();
    Progress progress;
    run_turn(files, progress);
    operations = files.operations();
  }
  // Operation count + 1 is the power loss after the turn has ended.
  for (std::size_t cut = 1; cut <= count + 1; ++cut) {
    for (const PowerLoss& loss : power_losses()) {
      SCOPED_TRACE(::testing::Message()
                   << "power lost at operation " << cut << " ("
                   << (cut <= count ? operations[cut - 1] : "after the turn") << "), "
                   << describe(loss));
      FaultInjectingFiles files = files_before_the_turn();
      files.cut_power_at(cut);
      Progress progress;
      try {
        run_turn(files, progress);
      } catch (const PowerCut&) {
      }
      files.restore_power(loss);
      const std::optional<std::string> file = files.bytes_of(kFile);
      const std::optional<std::string> backup = files.bytes_of(kBackup);
      ASSERT_TRUE(file.has_value()) << "the parameter file is missing";
      // Every finished row stays; the row in work is there whole or not at all.
      const int done = progress.rows_done;
      EXPECT_TRUE(*file == kStates[done] || (done < 3 && *file == kStates[done + 1])) << *file;
      ASSERT_TRUE(backup.has_value()) << "the backup is missing";
      EXPECT_TRUE(*backup == kOlderBackup || *backup == kStates[0]) << *backup;
      // Once the file has changed, or the backup said it was made, only the
      // bytes from before the turn will do.
      if (progress.backup_done || *file != kStates[0]) {
        EXPECT_EQ(*backup, kStates[0]);
      }
      // Whatever the killed run left (a backup that is the file, a
      // temporary name of it), the next run takes the file and backs it up.
      ASSERT_NO_THROW(run_next_turn(files));
      EXPECT_EQ(files.bytes_of(kFile), kStates[3]);
      EXPECT_EQ(files.bytes_of(kBackup), *file);
      EXPECT_EQ(files.names_in(kFolder), (std::set<std::string>{"crop.par", "crop.par.bak"}));
    }
  }
}

// How a turn with a failing operation ended: the message of what it threw
// (none where it went through) and whether that was a refusal.
struct TurnEnd {
  std::string message;
  bool refused = false;
};

TurnEnd run_turn_with_one_row(FaultInjectingFiles& files, Progress& progress, int error) {
  try {
    run_turn(files, progress, 1);
  } catch (const FileIoError& failure) {
    EXPECT_EQ(failure.code(), error);
    return {failure.what(), false};
  } catch (const RefusedFileError& refusal) {
    return {refusal.what(), true};
  }
  return {};
}

// Every failure is told, naming the file and the system's words; a refusal
// for want of the right to write says so instead.
void expect_told(const TurnEnd& end, const std::string& operation, int error) {
  EXPECT_NE(end.message.find(kFile.filename().string()), std::string::npos);
  if (end.refused && operation.starts_with("access ") && error == EACCES) {
    EXPECT_NE(end.message.find("is not writable by the running user"), std::string::npos);
  } else {
    EXPECT_NE(end.message.find(std::strerror(error)), std::string::npos);
  }
}

TEST_P(CrashConsistency, FailedOperationLeavesTheFileAndTheOlderBackupAndSaysWhatFailed) {
  std::size_t count = 0;
  {
    FaultInjectingFiles files = files_before_the_turn();
    Progress progress;
    run_turn(files, progress, 1);
    count = files.operations().size();
  }
  for (std::size_t failing = 1; failing <= count; ++failing) {
    for (const int error : {ENOSPC, EIO, EACCES}) {
      FaultInjectingFiles files = files_before_the_turn();
      files.fail_operation(failing, error);
      Progress progress;
      const TurnEnd end = run_turn_with_one_row(files, progress, error);
      const std::string operation = files.operations().at(failing - 1);
      SCOPED_TRACE(::testing::Message() << operation << " failed with " << std::strerror(error)
                                        << "; message: " << end.message);
      const std::optional<std::string> backup = files.bytes_of(kBackup);
      if (end.message.empty()) {
        // Only the question whether the user may write the file has answers
        // the check leaves to the rewrite, which then goes through.
        EXPECT_TRUE(operation.starts_with("access ") && error != EACCES);
        EXPECT_EQ(files.bytes_of(kFile), kStates[1]);
      } else if (end.message.find("a power loss may undo that") != std::string::npos) {
        // Only the flush of a folder comes after a rename: what it renamed stays.
        expect_told(end, operation, error);
        EXPECT_EQ(operation, "sync folder " + kFolder.string());
        EXPECT_TRUE(files.bytes_of(kFile) == kStates[0] || files.bytes_of(kFile) == kStates[1]);
        EXPECT_EQ(backup, kStates[0]);
      } else {
        expect_told(end, operation, error);
        EXPECT_EQ(files.bytes_of(kFile), kStates[0]);
        // A failed rewrite leaves the file unchanged and its backup made.
        const bool backup_failed = end.message.starts_with("cannot make the backup copy");
        EXPECT_EQ(backup, backup_failed ? kOlderBackup : kStates[0]);
      }
      // Nothing is left behind.
      EXPECT_EQ(files.names_in(kFolder), (std::set<std::string>{"crop.par", "crop.par.bak"}));
    }
  }
}

TEST_P(CrashConsistency, FullDiskDuringTheBackupIsReportedInItsOwnWords) {
  // Only a copy writes.
  g_hard_links = false;
  FaultInjectingFiles files = files_before_the_turn();
  std::size_t first_write = 0;
  {
    FaultInjectingFiles counting = files_before_the_turn();
    make_backup_copy(kFile.string(), counting);
    const std::vector<std::string>& operations = counting.operations();
    // The bytes go over in the kernel: one copy, not reads and writes.
    while (operations.at(first_write).rfind("copy", 0) != 0) ++first_write;
    ++first_write;  // counted from 1
  }
  files.fail_operation(first_write, ENOSPC);
  try {
    make_backup_copy(kFile.string(), files);
    ADD_FAILURE() << "no error";
  } catch (const FileIoError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind("cannot make the backup copy \"" + kBackup.string() + "\" of \"" +
                                kFile.string() + "\": cannot copy into \"" + kBackup.string() +
                                "\": No space left on device; the file was not changed",
                            0),
              0u)
        << message;
  }
  EXPECT_EQ(files.bytes_of(kBackup), kOlderBackup);
}

// The backup is the file itself: data not yet on disk is flushed before
// the file gets its second name, and only then; a file that is on disk is
// never written by its backup, so the backup costs no copy.
TEST(LinkedBackup, IsTheFileFlushedFirstAndCopiesNothing) {
  g_unnamed_files = g_hard_links = true;
  FaultInjectingFiles files = files_before_the_turn();
  files.unflush_data(kFile);
  start_backup_copy(kFile.string(), files).finish_before_replacing();
  const std::vector<std::string> operations = files.operations();
  const auto at = [&](const std::string& start) {
    return std::ranges::find_if(operations, [&](const std::string& each) { return each.starts_with(start); });
  };
  EXPECT_LT(at("sync data " + kFile.string()), at("hard link " + kFile.string()));
  EXPECT_EQ(at("copy"), operations.end());
  EXPECT_EQ(at("write"), operations.end());
  EXPECT_EQ(operations.back(), "sync folder " + kFolder.string());
  files.restore_power({});
  EXPECT_EQ(files.bytes_of(kBackup), kStates[0]);
  EXPECT_EQ(files.node_of(kBackup)->number, files.node_of(kFile)->number);
}

// Names of others still refuse a file; its backup's name and the temporary
// names of a killed backup do not, in the check before changing as in the
// rewrite.
TEST(LinkedBackup, OnlyNamesOfOthersRefuseAFile) {
  struct Case {
    const char* name;
    std::vector<std::filesystem::path> second_names;
    bool refused;
  };
  const Case cases[] = {
      {"its backup", {kBackup}, false},
      {"its backup and a killed backup's name", {kBackup, "/models/.kvbakAbC123"}, false},
      {"a killed backup's name", {"/models/.kvbakAbC123"}, false},
      {"a name of another's", {"/models/other.par"}, true},
      {"its backup and a name of another's", {kBackup, "/models/other.par"}, true},
      {"a name like a killed backup's", {"/models/.kvbak12"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultInjectingFiles files;
    files.put_file(kFile, kStates[0]);
    for (const std::filesystem::path& name : c.second_names) ASSERT_EQ(files.hard_link(kFile, name), 0);
    bool refused = false;
    try {
      check_rewritable(kFile, files);
    } catch (const RefusedFileError& error) {
      refused = true;
      EXPECT_NE(std::string(error.what()).find("is hard-linked"), std::string::npos) << error.what();
    }
    EXPECT_EQ(refused, c.refused);
  }
}

}  // namespace
}  // namespace kelvane
