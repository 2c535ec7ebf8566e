// The backup copy on the real file system: what it replaces, what it never
// writes through, and what it leaves when it cannot be made.
#include "backup_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "file_errors.h"
#include "file_bytes.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

using testing::read_bytes;
using testing::ScratchDir;
using testing::write_bytes;

// Lists hidden entries too, so a temporary name left behind shows up as an extra element; the set
// makes the comparison independent of the order the folder is read in.
std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// make_backup_copy ends in finish(), not finish_before_replacing(), so the backup here is a copy
// of the bytes with the source's permission bits set on it, never a second name of the file.
TEST(BackupCopyTest, ReplacesTheOlderBackupAndKeepsThePermissions) {
  const ScratchDir dir;
  write_bytes(dir / "b.par", "1 2\r\n");
  write_bytes(dir / "b.par.bak", "older");
  ASSERT_EQ(::chmod((dir / "b.par").c_str(), 0640), 0);
  make_backup_copy((dir / "b.par").string(), system_files());
  EXPECT_EQ(read_bytes(dir / "b.par.bak"), "1 2\r\n");
  struct stat status {};
  ASSERT_EQ(::stat((dir / "b.par.bak").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"b.par", "b.par.bak"}));
}

TEST(BackupCopyTest, LinkAtTheBackupNameIsReplacedNotWrittenThrough) {
  const ScratchDir dir;
  write_bytes(dir / "b.par", "1 2\r\n");
  write_bytes(dir / "victim.txt", "keep me");
  // The relative target is resolved from the link's own folder, so the link leads to the
  // victim.txt above.
  std::filesystem::create_symlink("victim.txt", dir / "b.par.bak");
  make_backup_copy((dir / "b.par").string(), system_files());
  EXPECT_EQ(read_bytes(dir / "victim.txt"), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "b.par.bak"));
  EXPECT_EQ(read_bytes(dir / "b.par.bak"), "1 2\r\n");
}

TEST(BackupCopyTest, MissingFileMakesNoBackup) {
  const ScratchDir dir;
  // The first two names fail to open with ENOENT; the empty one is treated as missing without
  // asking the file system. In each case no backup is due and finish() does nothing.
  for (const std::string& name :
       {(dir / "none.par").string(), (dir / "nofolder" / "none.par").string(), std::string()}) {
    SCOPED_TRACE(name);
    make_backup_copy(name, system_files());
  }
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(BackupCopyTest, UnwritableFolderKeepsTheOlderBackupAndSaysWhy) {
  // Permission bits do not stop root, so the copy would succeed and the test would fail.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  const ScratchDir dir;
  write_bytes(dir / "b.par", "new");
  write_bytes(dir / "b.par.bak", "older");
  // 0555 still lets the source be found and read; only making a new name in the folder fails.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  try {
    make_backup_copy((dir / "b.par").string(), system_files());
    ADD_FAILURE() << "no error";
  } catch (const FileIoError& error) {
    EXPECT_EQ(error.code(), EACCES);
    // The error names the source, not the backup or its temporary name, because as_copy_of
    // rethrows it with the source's path.
    EXPECT_EQ(error.path(), dir / "b.par");
    EXPECT_NE(std::string(error.what()).find("Permission denied; the file was not changed"),
              std::string::npos)
        << error.what();
  }
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(read_bytes(dir / "b.par.bak"), "older");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"b.par", "b.par.bak"}));
}

TEST(BackupCopyTest, LongestNameTheSystemAllowsStillGetsItsBackup) {
  // The temporary name is short, so only ".bak" itself counts against the limit.
  const ScratchDir dir;
  // 251 characters plus the 4 of ".bak" make 255, the usual limit for one file name on Linux.
  const std::string name(255 - 4, 'p');
  write_bytes(dir / name, "1\r\n");
  make_backup_copy((dir / name).string(), system_files());
  EXPECT_EQ(read_bytes(dir / (name + ".bak")), "1\r\n");
}

}  // namespace
}  // namespace kelvane
