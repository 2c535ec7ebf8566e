// A file's turn between two threads: the second waits, says so, and begins
// only when the first has ended; names that lead to the same file share one
// turn, and nothing is left on disk.
#include "file_turn_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

using testing::ScratchDir;
using testing::write_bytes;

// Notes each wait before passing it on to the base class. The list is guarded because waits are
// recorded on the thread that wants the turn and read from the test's own.
class RecordingWaits : public SleepWaits {
 public:
  RecordingWaits() : SleepWaits(std::chrono::milliseconds(0)) {}
  void wait_for_other_run(const std::filesystem::path& file) override {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      waited_for_.push_back(file);
    }
    SleepWaits::wait_for_other_run(file);
  }
  std::vector<std::filesystem::path> waited_for() {
    const std::lock_guard<std::mutex> hold(mutex_);
    return waited_for_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::filesystem::path> waited_for_;
};

TEST(FileTurnLockTest, SecondTurnOnTheSameFileWaitsForTheFirst) {
  const ScratchDir dir;
  std::filesystem::create_directory(dir / "real");
  write_bytes(dir / "real" / "b.par", "1\r\n");
  std::filesystem::create_symlink(dir / "real" / "b.par", dir / "link.par");
  // By its own name and through a link: the same file, the same turn.
  for (const std::filesystem::path& second_name : {dir / "real" / "b.par", dir / "link.par"}) {
    SCOPED_TRACE(second_name);
    RecordingWaits first_waits;
    RecordingWaits second_waits;
    std::atomic<bool> first_ended{false};
    // Optional, so that the turn can be ended in mid-scope: the lock goes with the object.
    std::optional<FileTurnLock> first;
    first.emplace((dir / "real" / "b.par").string(), first_waits, system_files());
    ASSERT_TRUE(first->held());
    std::thread second([&] {
      const FileTurnLock turn(second_name.string(), second_waits, system_files());
      EXPECT_TRUE(first_ended.load());
      EXPECT_TRUE(turn.held());
    });
    // Time for the second thread to meet the held lock. If the first turn ended before that,
    // nothing would be waited for and the check for a recorded wait would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // Set before the reset: in the other order the second thread could take the lock in between
    // and still read false.
    first_ended = true;
    first.reset();
    second.join();
    ASSERT_FALSE(second_waits.waited_for().empty());
    // The name is resolved before the first try at the lock, so a wait through link.par also
    // reports real/b.par.
    EXPECT_EQ(second_waits.waited_for().front(), dir / "real" / "b.par");
    EXPECT_TRUE(first_waits.waited_for().empty());
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "real"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(FileTurnLockTest, TurnsOnFilesOfOtherFoldersDoNotWait) {
  const ScratchDir dir;
  std::filesystem::create_directories(dir / "one");
  std::filesystem::create_directories(dir / "two");
  RecordingWaits waits;
  // Both turns are held at once on one thread, so the folders must differ: a turn that had to wait
  // for `first` would never begin, as `first` lasts until the scope ends.
  const FileTurnLock first((dir / "one" / "a.par").string(), waits, system_files());
  const FileTurnLock second((dir / "two" / "a.par").string(), waits, system_files());
  // A folder that is not there takes no lock: the rewrite reports the file.
  const FileTurnLock missing((dir / "three" / "a.par").string(), waits, system_files());
  EXPECT_TRUE(first.held());
  EXPECT_TRUE(second.held());
  EXPECT_FALSE(missing.held());
  EXPECT_TRUE(waits.waited_for().empty());
}

}  // namespace
}  // namespace kelvane

namespace kelvane {
namespace {

TEST(FileTurnLockTest, LeftoversOfAKilledRunGoOnlyNamesOfTheExactForm) {
  const testing::ScratchDir dir;
  const std::vector<std::string> leftovers = {".kvbakAb3xY9", ".kvnew000000"};
  // Near misses of a prefix plus six letters or digits: `.kvbakAb3xY` has five, `.kvbakAb3xY90`
  // seven, `.kvbak-b3xY9` a hyphen among its six, and `.kvbak` none.
  const std::vector<std::string> kept = {"a.par",          ".kvbakAb3xY",   ".kvbakAb3xY90",
                                         "x.kvbakAb3xY9",  ".kvrepAb3xY9",  ".kvbak-b3xY9",
                                         "newa.par",       ".kvbak"};
  for (const std::string& name : leftovers) testing::write_bytes(dir / name, std::string(4096, 'x'));
  for (const std::string& name : kept) testing::write_bytes(dir / name, "mine");
  SleepWaits waits(std::chrono::milliseconds(0));
  {
    // Without a shared sweep the turn uses its own empty one, so this folder counts as new and is
    // cleared inside the constructor.
    const FileTurnLock turn((dir / "a.par").string(), waits, system_files());
    ASSERT_TRUE(turn.held());
  }
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  // Comparing whole sets catches both a leftover that stayed and a file wrongly removed, whatever
  // order the folder is listed in.
  EXPECT_EQ(names, std::set<std::string>(kept.begin(), kept.end()));
}

}  // namespace
}  // namespace kelvane
