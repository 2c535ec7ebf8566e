// Restoring files from their backups: each file on its own, a missing
// backup an error for that file only, and a listing that changes nothing.
#include "restore_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "backup_copy.h"
#include "fault_injecting_files.h"
#include "file_bytes.h"
#include "file_rewrite.h"
#include "file_turn_lock.h"
#include "params_tables.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

// The file without a backup stands between two that have one, so the result for c.par shows that
// the loop in restore_files goes on after a failure. Both modes get the same files, and the
// expected bytes alone tell a listing from a restore.
TEST(Restore, EachFileFromItsBackupMissingBackupFailsAlone) {
  for (const bool list_only : {false, true}) {
    SCOPED_TRACE(list_only ? "list only" : "restore");
    testing::ScratchDir dir;
    const std::string a = dir.write("a.par", "changed a\r\n");
    dir.write("a.par.bak", "original a\n");
    const std::string b = dir.write("b.par", "changed b\r\n");  // no backup
    const std::string c = dir.write("c.par", "changed c\r\n");
    dir.write("c.par.bak", "original c\r\n");
    // 0640 differs from the 0644 a new file commonly gets, so the check of permissions below can
    // tell a kept mode from a default one.
    ASSERT_EQ(::chmod(c.c_str(), 0640), 0);
    SleepWaits waits(std::chrono::milliseconds(0));
    const auto outcomes = restore_files({a, b, c}, list_only, waits, system_files());
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].problem, "");
    EXPECT_NE(outcomes[1].problem.find(b + ".bak"), std::string::npos) << outcomes[1].problem;
    EXPECT_NE(outcomes[1].problem.find("No such file"), std::string::npos) << outcomes[1].problem;
    EXPECT_EQ(outcomes[2].problem, "");
    // This backup ends in a bare \n while the file it replaces ends in \r\n, so a restore that
    // converted line ends would show here.
    EXPECT_EQ(testing::read_bytes(a), list_only ? "changed a\r\n" : "original a\n");  // bytes as they are
    EXPECT_EQ(testing::read_bytes(b), "changed b\r\n");
    EXPECT_EQ(testing::read_bytes(c), list_only ? "changed c\r\n" : "original c\r\n");
    EXPECT_EQ(std::filesystem::status(c).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
    EXPECT_EQ(testing::read_bytes(a + ".bak"), "original a\n");  // the backup stays
    EXPECT_FALSE(std::filesystem::exists(dir.file("newa.par")));
    std::string said = a;
    said += list_only ? ": would be restored from " : ": restored from ";
    said += a + ".bak";
    EXPECT_EQ(restore_line(outcomes[0], list_only), said);
    try {
      check_restored(outcomes);
      ADD_FAILURE() << "no error for the missing backup";
    } catch (const RestoreError& error) {
      // Just b.par's problem is collected: an outcome with an empty problem counts as restored.
      EXPECT_EQ(error.problems(), std::vector<std::string>{outcomes[1].problem});
    }
  }
}

// open_backup comes first in a listing and in a restore alike, so both must give the same refusal,
// word for word, and leave the file as it was.
TEST(Restore, BackupThatIsALinkOrNoRegularFileIsRefusedAndNamed) {
  const struct {
    const char* name;
    std::function<void(const testing::ScratchDir&, const std::string&)> make;
    const char* said;
  } cases[] = {
      {"a link to a secret",
       [](const auto& dir, const std::string& backup) {
         // The owner may read this file, so following the link would succeed and its text would
         // end up in s.par. The refusal therefore has to come from the link itself, not from a
         // permission error.
         const std::string secret = dir.write("secret", "the secret\n");
         ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
         std::filesystem::create_symlink(secret, backup);
       },
       "is a symbolic link"},
      {"a link to /dev/zero",
       [](const auto&, const std::string& backup) { std::filesystem::create_symlink("/dev/zero", backup); },
       "is a symbolic link"},
      {"a FIFO", [](const auto&, const std::string& backup) { ASSERT_EQ(::mkfifo(backup.c_str(), 0644), 0); },
       "is a FIFO, not a regular file"},
      {"a folder",
       [](const auto&, const std::string& backup) { std::filesystem::create_directory(backup); },
       "is a folder, not a regular file"},
  };
  for (const auto& c : cases) {
    for (const bool list_only : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (list_only ? ", list only" : ""));
      // A fresh folder for each case and mode: making the link, FIFO or folder would fail where
      // one of that name is already there.
      testing::ScratchDir dir;
      const std::string s = dir.write("s.par", "mine 1\r\n");
      c.make(dir, s + ".bak");
      SleepWaits waits(std::chrono::milliseconds(0));
      const auto outcomes = restore_files({s}, list_only, waits, system_files());
      ASSERT_EQ(outcomes.size(), 1u);
      std::string said = "backup copy \"" + s + ".bak\" ";
      said += c.said;
      said += "; it is not read, and \"" + s + "\" is left unchanged";
      EXPECT_EQ(outcomes[0].problem, said);
      EXPECT_EQ(testing::read_bytes(s), "mine 1\r\n");
      EXPECT_THROW(check_restored(outcomes), RestoreError);
    }
  }
}

// A run and a restore of one file at once, on the fault-injecting file
// system: the run's turn (lock, backup, one row) is started just before each
// operation of the restore in turn. Whatever the moment, the end must be
// that of one going wholly before the other.
const std::filesystem::path kFolder = "/models";
const std::filesystem::path kFile = "/models/crop.par";
const std::filesystem::path kBackup = "/models/crop.par.bak";

// It has no base class, so handlers for std::exception let it pass, and it gets from inside the
// lock up to the test.
struct TurnTaken {};

// A run that finds the turn taken stops there, to go again after.
class NoWaiting : public RewriteWaits {
 public:
  void let_events_run() override {}
  void wait_pacing_tick() override {}
  // The run is started from within the restore's own call, so the restore cannot go on and give up
  // its turn until the run returns. Waiting here would never end; throwing unwinds the run
  // instead.
  void wait_for_other_run(const std::filesystem::path&) override { throw TurnTaken{}; }
};

void run_turn(testing::FaultInjectingFiles& files, RewriteWaits& waits) {
  const FileTurnLock turn(kFile.string(), waits, files);
  make_backup_copy(kFile.string(), files);
  file_update(files, kFile.string(), 1, 2, u"5", num_chars, waits, CodePage::windows_1252(), {});
}

// File and backup differ in item 1, while the run changes item 2, so the bytes at the end show
// which content the run worked on.
testing::FaultInjectingFiles files_before() {
  testing::FaultInjectingFiles files;
  files.add_folder(kFolder);
  files.put_file(kFile, "a 1 2\r\n");
  files.put_file(kBackup, "a 0 2\r\n");
  return files;
}

TEST(Restore, RunStartedDuringARestoreGoesWhollyBeforeOrAfterIt) {
  NoWaiting waits;
  std::size_t count = 0;
  {
    // An undisturbed restore is counted first; the loop below then repeats it once for each
    // operation, with a new set of files, so that no round sees the changes of another.
    testing::FaultInjectingFiles files = files_before();
    restore_file(kFile.string(), waits, files);
    count = files.operations().size();
  }
  using State = std::pair<std::optional<std::string>, std::optional<std::string>>;  // file, backup
  // The restore puts back "a 0 2"; the run then backs that up and edits it to "a 0 5".
  const State restore_first{"a 0 5\r\n", "a 0 2\r\n"};
  // The run backs up "a 1 2" and writes "a 1 5"; the restore then puts "a 1 2" back from that new
  // backup. A mix such as file "a 0 2" with backup "a 1 2" would mean that the restore read the
  // old backup and then overwrote the run's edit.
  const State run_first{"a 1 2\r\n", "a 1 2\r\n"};
  for (std::size_t at = 1; at <= count; ++at) {
    testing::FaultInjectingFiles files = files_before();
    bool started = false;  // the unlock at the end is no operation that starts it
    bool waited = false;
    files.before_operation(at, [&] {
      started = true;
      try {
        run_turn(files, waits);
      } catch (const TurnTaken&) {
        waited = true;
      }
    });
    restore_file(kFile.string(), waits, files);
    // A run that never started, or that stopped at the lock, goes now, after the restore has
    // ended. One that finished inside the restore is not repeated, since a second turn would
    // change the state to be judged.
    if (!started || waited) run_turn(files, waits);
    SCOPED_TRACE(::testing::Message() << "run started at operation " << at << " of the restore");
    const State state{files.bytes_of(kFile), files.bytes_of(kBackup)};
    // A file missing at the end is an empty optional, which equals neither state, so a lost file
    // or backup fails here too.
    EXPECT_TRUE(state == restore_first || state == run_first)
        << "file: " << state.first.value_or("(none)") << "backup: " << state.second.value_or("(none)");
  }
}

}  // namespace
}  // namespace kelvane
