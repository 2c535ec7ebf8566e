// The seam's operations on the real disk, where the system's answers are
// the ones the fake must copy: a rename that never replaces, links made
// and resolved, a tree removed without following its links, a copy that
// shares blocks or copies, and the current folder left and found again.
#include "posix_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "durable_replace.h"
#include "fault_injecting_files.h"
#include "file_bytes.h"
#include "file_errors.h"
#include "file_system.h"
#include "folder_tree.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

using testing::read_bytes;
using testing::ScratchDir;
using testing::write_bytes;

// The calls build on one another on the real disk: a is moved to c, then f is made, linked to and
// removed, so moving a line changes what the later ones find.
TEST(SystemFiles, AnswersAsTheSystemDoes) {
  const ScratchDir dir;
  FileSystem& files = system_files();
  write_bytes(dir / "a", "a");
  write_bytes(dir / "b", "b");
  // The refused rename must leave both files alone, which is why b is read again and a can still
  // be moved to c below.
  EXPECT_EQ(files.rename_no_replace(dir / "a", dir / "b"), EEXIST);
  EXPECT_EQ(read_bytes(dir / "b"), "b");
  EXPECT_EQ(files.rename_no_replace(dir / "a", dir / "c"), 0);
  EXPECT_EQ(files.make_folder(dir / "f", 0700), 0);
  EXPECT_EQ(files.make_folder(dir / "f", 0700), EEXIST);
  EXPECT_EQ(files.make_link("f", dir / "to-f"), 0);
  std::filesystem::path resolved;
  // The link is followed before ".." is taken: to-f leads to f, the parent of f is the scratch
  // folder, and c lies there. The expected path starts from the canonical folder because resolve
  // also follows links in the path above it.
  EXPECT_EQ(files.resolve(dir / "to-f" / ".." / "c", resolved), 0);
  EXPECT_EQ(resolved, std::filesystem::canonical(dir.path()) / "c");
  EXPECT_EQ(files.resolve(dir / "none", resolved), ENOENT);
  EXPECT_EQ(files.access(dir / "c", R_OK), 0);
  EXPECT_EQ(files.access(dir / "none", R_OK), ENOENT);
  NameLimits limits;
  EXPECT_EQ(files.name_limits(dir.path(), limits), 0);
  EXPECT_GE(limits.name, 14u);  // the least POSIX allows
  EXPECT_GE(limits.path, 256u);
  EXPECT_EQ(files.remove_folder(dir / "f"), 0);
  EXPECT_EQ(files.remove_folder(dir / "c"), ENOTDIR);
}

// The kernel's file systems by what they are, and the marks chattr sets by
// the file's status where the file system tells them there.
TEST(SystemFiles, TellsKernelFileSystemsAndTheMarksOfAFile) {
  const ScratchDir dir;
  FileSystem& files = system_files();
  write_bytes(dir / "a", "a");
  // Starts with a value, so that finding none afterwards shows that the call cleared it and did
  // not just leave it alone.
  std::optional<std::string_view> kernel = "unset";
  EXPECT_EQ(files.kernel_file_system(dir / "a", kernel), 0);
  EXPECT_EQ(kernel, std::nullopt);
  EXPECT_EQ(files.kernel_file_system(dir / "none", kernel), ENOENT);
  EXPECT_EQ(kernel, std::nullopt);
  EXPECT_EQ(files.kernel_file_system("/proc/self/status", kernel), 0);
  EXPECT_EQ(kernel, "proc");
  // Starts with every bit set: a call that returned 0 without writing the flags would fail the
  // check for the two marks.
  unsigned flags = ~0U;
  ASSERT_EQ(files.attribute_flags(dir / "a", flags), 0);
  EXPECT_EQ(flags & (FS_IMMUTABLE_FL | FS_APPEND_FL), 0U);
  // Only a privileged user may set the mark, on a file system that keeps it.
  {
    // Opened for reading, which is enough for this ioctl. The block closes the descriptor before
    // the flags are asked for by path.
    const UniqueFd fd(::open((dir / "a").c_str(), O_RDONLY | O_CLOEXEC));
    int append = FS_APPEND_FL;
    if (::ioctl(fd.get(), FS_IOC_SETFLAGS, &append) != 0) GTEST_SKIP() << "chattr +a is not allowed here";
  }
  EXPECT_EQ(files.attribute_flags(dir / "a", flags), 0);
  EXPECT_EQ(flags & (FS_IMMUTABLE_FL | FS_APPEND_FL), FS_APPEND_FL);
  // A file marked append-only refuses a plain open for writing, so the mark is taken off through a
  // descriptor opened for reading.
  const UniqueFd fd(::open((dir / "a").c_str(), O_RDONLY | O_CLOEXEC));
  int none = 0;
  EXPECT_EQ(::ioctl(fd.get(), FS_IOC_SETFLAGS, &none), 0);  // so that the folder can go
}

// The current folder belongs to the whole process, so the test must go back to where it started.
// Between the two changes stand EXPECTs, not ASSERTs: a failed check there still reaches the way
// back.
TEST(SystemFiles, CurrentFolderIsLeftAndFoundAgain) {
  const ScratchDir dir;
  FileSystem& files = system_files();
  std::filesystem::path start;
  ASSERT_EQ(files.current_folder(start), 0);
  ASSERT_EQ(files.change_folder(dir.path()), 0);
  std::filesystem::path here;
  EXPECT_EQ(files.current_folder(here), 0);
  // There is no folder x: full_path takes "x/.." away from the text and puts the rest below the
  // current folder.
  EXPECT_EQ(full_path(files, "x/../y"), here / "y");
  ASSERT_EQ(files.change_folder(start), 0);
  // The system tells the current folder with its links resolved, hence the canonical path on the
  // other side.
  EXPECT_EQ(here, std::filesystem::canonical(dir.path()));
}

TEST(FolderTree, RemovingATreeTakesItsLinksNotWhatTheyLeadTo) {
  const ScratchDir dir;
  write_bytes(dir / "kept" / "model.par", "keep");
  write_bytes(dir / "tree" / "deep" / "own.par", "own");
  // One link leads to a folder and one to a file, both outside the tree. A removal that went
  // through the first would take model.par with it.
  std::filesystem::create_directory_symlink(dir / "kept", dir / "tree" / "deep" / "linked");
  std::filesystem::create_symlink(dir / "kept" / "model.par", dir / "tree" / "file-link");
  remove_tree(system_files(), dir / "tree");
  // Looks at the name itself without following it, so that even a link left dangling there would
  // count as still present.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "tree")));
  EXPECT_EQ(read_bytes(dir / "kept" / "model.par"), "keep");
}

TEST(FolderTree, FoldersAboveAreMadeAndAUniqueFolderIsItsOwnersOnly) {
  const ScratchDir dir;
  FileSystem& files = system_files();
  ASSERT_EQ(make_folders(files, dir / "a" / "b" / "c"), 0);
  EXPECT_EQ(make_folders(files, dir / "a" / "b"), 0);  // there already
  write_bytes(dir / "file", "");
  // A plain file stands where a folder is needed, which must be told and not taken for a folder
  // that is there already.
  EXPECT_EQ(make_folders(files, dir / "file" / "below"), ENOTDIR);
  std::filesystem::path first;
  std::filesystem::path second;
  ASSERT_EQ(make_unique_folder(files, dir / "a", ".run.kelvane-", first), 0);
  // The same parent and the same prefix again: the second call has to find a name of its own while
  // the first folder still stands.
  ASSERT_EQ(make_unique_folder(files, dir / "a", ".run.kelvane-", second), 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.parent_path(), dir / "a");
  EXPECT_TRUE(first.filename().string().starts_with(".run.kelvane-"));
  struct stat status {};
  ASSERT_EQ(::stat(first.c_str(), &status), 0);
  // The mask drops the file type bits that st_mode also holds, leaving the rights: everything for
  // the owner, nothing for group and others.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

// The whole file whether the file system shares blocks, copies in the
// kernel, or neither; a failure that is not "cannot share" is told.
TEST(CloneOrCopy, CopiesTheWholeFileWhereverBlocksCannotBeShared) {
  const struct {
    const char* name;
    bool clones;
    int clone_error;  // 0: none injected
    bool told;
  } cases[] = {
      {"shared blocks", true, 0, false},
      {"no sharing on this file system", false, 0, false},
      {"another file system", true, EXDEV, false},
      {"a disk error", true, EIO, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FaultInjectingFiles files;
    files.allow_clones(c.clones);
    // 3 MiB, that is 3145728 bytes, compared in full at the end, so that a copy that stops after
    // an early piece is noticed.
    files.put_file("/t/source", std::string(3u << 20, 's'));
    files.add_folder("/r");
    std::unique_ptr<ReadableFile> in;
    ASSERT_EQ(files.open_for_reading("/t/source", in), 0);
    std::unique_ptr<WritableFile> out;
    ASSERT_EQ(files.create_exclusive("/r/copy", 0600, out), 0);
    // Hits the next operation, the first that clone_or_copy makes. Setting up the files takes no
    // numbers, while the open and the create above took 1 and 2, so the error falls on operation
    // 3.
    if (c.clone_error) files.fail_operation(files.operations().size() + 1, c.clone_error);
    try {
      clone_or_copy(files, *in, "/t/source", *out, "/r/copy");
      // Reached when nothing was thrown, so a case that should be told fails here; the catch below
      // checks the opposite.
      EXPECT_FALSE(c.told);
      EXPECT_EQ(files.bytes_of("/r/copy"), std::string(3u << 20, 's'));
    } catch (const FileIoError& error) {
      EXPECT_TRUE(c.told);
      EXPECT_EQ(std::string(error.what()), "cannot copy into \"/r/copy\": Input/output error");
    }
  }
}

TEST(CloneOrCopy, RealFilesCopyWholeWithTheirTimesSet) {
  const ScratchDir dir;
  FileSystem& files = system_files();
  const std::string bytes(1u << 20, 'b');
  write_bytes(dir / "source", bytes);
  std::unique_ptr<ReadableFile> in;
  ASSERT_EQ(files.open_for_reading(dir / "source", in), 0);
  std::unique_ptr<WritableFile> out;
  ASSERT_EQ(files.create_exclusive(dir / "copy", 0600, out), 0);
  clone_or_copy(files, *in, dir / "source", *out, dir / "copy");
  const struct timespec long_ago {1000000000, 0};
  // Set after the copy, since writing would move the modification time on again. A time far in the
  // past cannot be mistaken for that of the copy itself.
  ASSERT_EQ(out->set_times(long_ago, long_ago), 0);
  ASSERT_EQ(out->close(), 0);
  EXPECT_EQ(read_bytes(dir / "copy"), bytes);
  struct stat status {};
  ASSERT_EQ(::stat((dir / "copy").c_str(), &status), 0);
  EXPECT_EQ(status.st_mtim.tv_sec, long_ago.tv_sec);
}

}  // namespace
}  // namespace kelvane
