// Files the rewrite refuses: the decision on a file's status, and the files
// on disk that file_update leaves alone, each with a message naming it.
#include "rewrite_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>

#include "fault_injecting_files.h"
#include "file_errors.h"
#include "file_rewrite.h"
#include "test_as_user.h"
#include "file_bytes.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

using testing::read_bytes;
using testing::ScratchDir;
using testing::write_bytes;
using testing::kNobody;
using testing::kRefused;
using testing::update_as_user;

struct stat status_with(mode_t mode, nlink_t links = 1) {
  struct stat status {};
  status.st_mode = mode;
  status.st_nlink = links;
  return status;
}

TEST(RewriteRefusalTest, DecidesOnTheStatusAlone) {
  const struct {
    const char* name;
    struct stat status;
    int access_error;
    const char* refusal;  // a part of the reason; nullptr: may be rewritten
  } cases[] = {
      {"plain file", status_with(S_IFREG | 0644), 0, nullptr},
      {"group-writable only", status_with(S_IFREG | 0464), 0, nullptr},
      {"folder", status_with(S_IFDIR | 0755), 0, "is not a regular file (it is a folder)"},
      {"FIFO", status_with(S_IFIFO | 0644), 0, "is not a regular file (it is a FIFO)"},
      {"character device", status_with(S_IFCHR | 0666), 0, "is not a regular file (it is a character device)"},
      {"block device", status_with(S_IFBLK | 0660), 0, "is not a regular file (it is a block device)"},
      {"socket", status_with(S_IFSOCK | 0777), 0, "is not a regular file (it is a socket)"},
      // access(2) says yes to root; the bits alone still refuse.
      {"no write bit, as root", status_with(S_IFREG | 0444), 0, "no write permission for anyone (mode 0444)"},
      {"no write bit, set-id", status_with(S_IFREG | 04555), 0, "(mode 4555)"},
      {"not writable by the user", status_with(S_IFREG | 0644), EACCES, "not writable by the running user"},
      {"read-only file system", status_with(S_IFREG | 0644), EROFS, "read-only file system"},
      {"other access errors left to the rewrite", status_with(S_IFREG | 0644), ETXTBSY, nullptr},
      {"two names", status_with(S_IFREG | 0644, 2), 0, "is hard-linked (2 names)"},
      {"folder before anything else", status_with(S_IFDIR | 0555, 3), EACCES, "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto refusal = rewrite_refusal(c.status, c.access_error);
    if (!c.refusal) {
      EXPECT_FALSE(refusal) << *refusal;
    } else {
      ASSERT_TRUE(refusal);
      EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
    }
  }
}

class RefusedFileTest : public ::testing::Test {
 protected:
  // Runs the check and the rewrite on `path`; both must refuse with a
  // message naming it (or, through a link, `named`) and holding `reason`.
  void expect_refused(const std::filesystem::path& path, const std::string& reason,
                      std::filesystem::path named = {}) {
    if (named.empty()) named = path;
    for (const bool rewrite : {false, true}) {
      SCOPED_TRACE(rewrite ? "file_update" : "check_rewritable");
      try {
        if (rewrite) {
          SleepWaits waits(std::chrono::milliseconds(0));
          file_update(system_files(), path.string(), 1, 1, u"9", num_chars, waits);
        } else {
          check_rewritable(path, system_files());
        }
        ADD_FAILURE() << "not refused";
      } catch (const RefusedFileError& error) {
        const std::string message = error.what();
        const bool names_it = message.find("\"" + path.string() + "\"") != std::string::npos ||
                              message.find("\"" + named.string() + "\"") != std::string::npos;
        EXPECT_TRUE(names_it) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
        EXPECT_NE(message.find("left unchanged"), std::string::npos) << message;
      }
    }
  }

  ScratchDir dir_;
  std::filesystem::path file_ = dir_ / "para.txt";
};

TEST_F(RefusedFileTest, WhatIsNotARegularFileEvenBehindALink) {
  std::filesystem::create_directory(dir_ / "folder");
  expect_refused(dir_ / "folder", "is not a regular file (it is a folder)");
  // Opening a FIFO for reading would wait for a writer for ever.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  expect_refused(dir_ / "fifo", "is not a regular file (it is a FIFO)");
  std::filesystem::create_symlink(dir_ / "fifo", dir_ / "link");
  expect_refused(dir_ / "link", "is not a regular file (it is a FIFO)", dir_ / "fifo");
  expect_refused("/dev/null", "is not a regular file (it is a character device)");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "newfifo"));
}

TEST_F(RefusedFileTest, FileWithoutWriteBitsAlsoForRoot) {
  write_bytes(file_, "1\r\n");
  ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
  expect_refused(file_, "has no write permission for anyone (mode 0444)");
  EXPECT_EQ(read_bytes(file_), "1\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "newpara.txt"));
}

TEST_F(RefusedFileTest, HardLinkedFileKeepsAllItsNamesAlike) {
  write_bytes(file_, "1\r\n");
  std::filesystem::create_hard_link(file_, dir_ / "other.txt");
  expect_refused(file_, "is hard-linked (2 names)");
  EXPECT_EQ(read_bytes(file_), "1\r\n");
  EXPECT_EQ(std::filesystem::hard_link_count(file_), 2u);
  // With the other name gone the file may be rewritten again.
  std::filesystem::remove(dir_ / "other.txt");
  EXPECT_NO_THROW(check_rewritable(file_, system_files()));
}

TEST_F(RefusedFileTest, MissingFileIsLeftToTheRewriteToReport) {
  EXPECT_NO_THROW(check_rewritable(dir_ / "missing.txt", system_files()));
  SleepWaits waits(std::chrono::milliseconds(0));
  EXPECT_THROW(file_update(system_files(), (dir_ / "missing.txt").string(), 1, 1, u"9", num_chars, waits), FileIoError);
}

TEST_F(RefusedFileTest, AnotherUsersFileInAWorldWritableFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as user nobody (65534)";
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  // Without the sticky bit the folder would let nobody rename over root's
  // file; with it, too, only the file's own permissions decide.
  for (const mode_t folder_mode : {01777, 0777}) {
    SCOPED_TRACE(folder_mode);
    const std::filesystem::path folder = dir_ / ("shared" + std::to_string(folder_mode));
    std::filesystem::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), folder_mode), 0);
    const std::filesystem::path roots_file = folder / "para.txt";
    write_bytes(roots_file, "1\r\n");
    ASSERT_EQ(::chmod(roots_file.c_str(), 0644), 0);
    EXPECT_EQ(update_as_user(kNobody, roots_file), kRefused);
    EXPECT_EQ(read_bytes(roots_file), "1\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(roots_file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_FALSE(std::filesystem::exists(folder / "newpara.txt"));
  }
}

}  // namespace
}  // namespace kelvane

namespace kelvane {
namespace {

// The answer of turn_refusal for `file` as user nobody, in a child process:
// a refusal holding `said` (0), none (1), another refusal (2).
int turn_refusal_as_nobody(const std::filesystem::path& file, const std::string& said) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(testing::kNobody) != 0 ||
        ::setuid(testing::kNobody) != 0)
      ::_exit(3);
    const auto refusal = turn_refusal(system_files(), file, file, file.string() + ".bak");
    ::_exit(!refusal ? 1 : refusal->find(said) != std::string::npos ? 0 : 2);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TurnRefusalTest, WhatTheTurnWillNeedIsCheckedBeforeAnythingIsWritten) {
  const ScratchDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  for (const char* folder : {"open", "shut"}) {
    std::filesystem::create_directory(dir / folder);
    write_bytes(dir / folder / "g.par", "1\r\n");
    ASSERT_EQ(::chmod((dir / folder / "g.par").c_str(), 0666), 0);
  }
  ASSERT_EQ(::chmod((dir / "open").c_str(), 0777), 0);
  ASSERT_EQ(::chmod((dir / "shut").c_str(), 0555), 0);
  const std::string long_name(252, 'p');  // the file fits; its ".bak" does not
  write_bytes(dir / long_name, "1\r\n");
  write_bytes(dir / "b.par", "1\r\n");
  std::filesystem::create_directory(dir / "b.par.bak");
  const struct {
    std::filesystem::path file;
    const char* said;  // nullptr: nothing refused
  } cases[] = {
      {dir / "open" / "g.par", nullptr},
      {dir / long_name, "bytes, longer than the 255 the file system allows"},
      {dir / "b.par", "a folder has the name"},
      {"/dev/stdin", "names a file of the system"},
      {"/proc/self/fd/0", "names a file of the system"},
      {"/proc/self/status", "kernel's proc file system"},
      {"/sys/kernel/profiling", "kernel's sysfs file system"},
      {"/dev/null", "kernel's devtmpfs file system"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    if (c.file.string().starts_with("/sys/") && !std::filesystem::exists(c.file)) continue;
    const auto refusal = turn_refusal(system_files(), c.file, c.file, c.file.string() + ".bak");
    if (!c.said) {
      EXPECT_FALSE(refusal.has_value()) << *refusal;
    } else {
      ASSERT_TRUE(refusal.has_value());
      EXPECT_NE(refusal->find(c.said), std::string::npos) << *refusal;
    }
  }
  // Root may write any folder; another user may not write a 0555 one.
  // Asking as user nobody (65534) needs root.
  if (::geteuid() == 0) {
    EXPECT_EQ(turn_refusal_as_nobody(dir / "open" / "g.par", ""), 1);
    EXPECT_EQ(turn_refusal_as_nobody(dir / "shut" / "g.par",
                                     "may not make the new file in the folder \"" +
                                         (dir / "shut").string() + "\" (Permission denied)"),
              0);
  }
  ASSERT_EQ(::chmod((dir / "shut").c_str(), 0755), 0);
}

}  // namespace
}  // namespace kelvane

namespace kelvane {
namespace {

using testing::FaultInjectingFiles;

const std::filesystem::path kFakeFolder = "/models";
const std::filesystem::path kFakeFile = "/models/crop.par";
const std::filesystem::path kFakeBackup = "/models/crop.par.bak";

// What the checks before changing say of kFakeFile on `files`: the
// refusal, or "" where the file may be rewritten.
std::string refusal_on(FaultInjectingFiles& files) {
  try {
    check_rewritable(kFakeFile, files);
  } catch (const RefusedFileError& error) {
    return error.what();
  }
  return turn_refusal(files, kFakeFile, kFakeFile, kFakeBackup).value_or("");
}

// The checks ask the file seam alone: none of these files is on the real
// disk, and the fake's user is not root, so its rights bind.
// The RAM disk in /dev and a user's runtime folder hold ordinary files: the
// file system decides, not a path under /dev.
TEST(TurnRefusalTest, OrdinaryFilesUnderDevShmAreAccepted) {
  for (const char* base : {"/dev/shm", "/run/user"}) {
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "%s/kelvane-XXXXXX", base);
    if (::mkdtemp(pattern) == nullptr) continue;  // not on this machine
    SCOPED_TRACE(pattern);
    const std::filesystem::path file = std::filesystem::path(pattern) / "g.par";
    write_bytes(file, "1\n");
    const auto refusal = turn_refusal(system_files(), file, file, file.string() + ".bak");
    EXPECT_FALSE(refusal.has_value()) << *refusal;
    // And it is changed like any other.
    SleepWaits waits(std::chrono::milliseconds(0));
    EXPECT_NO_THROW(file_update(system_files(), file.string(), 1, 1, u"9", num_chars, waits));
    EXPECT_EQ(read_bytes(file), "9\n");
    std::filesystem::remove_all(pattern);
  }
}

TEST(ChecksOnTheFileSeam, RefuseWhatTheFakeDiskForbids) {
  const struct {
    const char* name;
    std::function<void(FaultInjectingFiles&)> change;
    const char* refusal;  // a part of it; "": may be rewritten
  } cases[] = {
      {"writable file", [](FaultInjectingFiles&) {}, ""},
      {"group may write, owner may not", [](FaultInjectingFiles& f) { f.put_file(kFakeFile, "1\r\n", 0464); },
       "is not writable by the running user"},
      {"no write bit", [](FaultInjectingFiles& f) { f.put_file(kFakeFile, "1\r\n", 0444); },
       "has no write permission for anyone (mode 0444)"},
      {"read-only file system", [](FaultInjectingFiles& f) { f.set_read_only(true); },
       "is on a read-only file system"},
      {"folder without write permission", [](FaultInjectingFiles& f) { ASSERT_EQ(f.set_mode(kFakeFolder, 0555), 0); },
       "may not make the new file in the folder \"/models\" (Permission denied)"},
      {"backup name too long", [](FaultInjectingFiles& f) { f.set_name_limits({11, 4096}); },
       "the name \"crop.par.bak\" is 12 bytes, longer than the 11 the file system allows"},
      {"backup path too long", [](FaultInjectingFiles& f) { f.set_name_limits({255, 20}); },
       "the path \"/models/crop.par.bak\" is 20 bytes, longer than the 19 the file system allows"},
      {"folder in the backup's place", [](FaultInjectingFiles& f) { f.add_folder(kFakeBackup); },
       "a folder has the name \"/models/crop.par.bak\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FaultInjectingFiles files;
    files.put_file(kFakeFile, "1\r\n");
    c.change(files);
    const std::string refusal = refusal_on(files);
    if (*c.refusal == '\0') {
      EXPECT_EQ(refusal, "");
    } else {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    }
    EXPECT_NE(std::find(files.operations().begin(), files.operations().end(), "stat /models/crop.par"),
              files.operations().end());
  }
}

}  // namespace
}  // namespace kelvane
