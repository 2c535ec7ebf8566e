// The durable replace on the fault-injecting file system and on the real
// one: the names it makes, its one policy for failures, and the copy that
// falls back to a buffer where the kernel cannot copy.
#include "durable_replace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "fault_injecting_files.h"
#include "file_bytes.h"
#include "file_errors.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

using testing::FaultInjectingFiles;

// DurableReplace makes its new file in the target's parent folder, so kFolder must stay the parent
// of kTarget for names_in to see it.
const std::filesystem::path kFolder = "/d";
const std::filesystem::path kTarget = "/d/report.csv";

// With `unnamed` false, create() has to fall back from create_unnamed to create_exclusive, so one
// fixture reaches both ways of making the new file.
FaultInjectingFiles folder_with_target(bool unnamed) {
  FaultInjectingFiles files;
  files.allow_unnamed_files(unnamed);
  files.add_folder(kFolder);
  files.put_file(kTarget, "old");
  return files;
}

// ASSERT_EQ returns from this helper only, so after a failed write the calling test still runs on.
void write_text(WritableFile& file, const std::string& text) {
  ASSERT_EQ(file.write(text.data(), text.size()), 0);
}

TEST(DurableReplace, NewFileHasNoNameOrOneOfTheToolsOwnUntilItIsInPlace) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed files" : "named files");
    FaultInjectingFiles files = folder_with_target(unnamed);
    DurableReplace replace(files, kTarget, kReportPrefix, "change report");
    std::unique_ptr<WritableFile> file = replace.take_file();
    write_text(*file, "new");
    replace.finish_writing(std::move(file));
    // Looked at between finish_writing and put_in_place, the only stage where the two ways differ:
    // an unnamed file is still held open without a name, a named one is closed under its temporary
    // name.
    const std::set<std::string> names = files.names_in(kFolder);
    if (unnamed) {
      EXPECT_EQ(names, std::set<std::string>{"report.csv"});
    } else {
      ASSERT_EQ(names.size(), 2u);
      // The set is sorted and '.' comes before 'r', so the temporary name is first, ahead of
      // report.csv.
      EXPECT_TRUE(is_temporary_name(*names.begin(), kReportPrefix)) << *names.begin();
    }
    replace.put_in_place();
    EXPECT_EQ(files.bytes_of(kTarget), "new");
    EXPECT_EQ(files.names_in(kFolder), std::set<std::string>{"report.csv"});
  }
}

TEST(DurableReplace, TemporaryNameFormIsExact) {
  // A match is 6 + 6 = 12 bytes. Names of 11 or 13 bytes fail on size alone, while ".kvbakAb3x-9"
  // and ".kvnewAb3xY9" have the right size and reach the letter and prefix checks.
  const struct {
    const char* name;
    bool matches;
  } cases[] = {
      {".kvbakAb3xY9", true},   {".kvbakAb3xY", false},  {".kvbakAb3xY90", false},
      {".kvbakAb3x-9", false},  {"x.kvbakAb3xY9", false}, {".kvnewAb3xY9", false},
      {".kvbak", false},        {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_temporary_name(c.name, kBackupPrefix), c.matches) << c.name;
}

TEST(DurableReplace, FolderThatCannotBeFlushedIsNoErrorAnyOtherFailureIsTold) {
  const struct {
    int error;
    bool told;
  } cases[] = {{EINVAL, false}, {EIO, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    FaultInjectingFiles files = folder_with_target(true);
    DurableReplace replace(files, kTarget, kReportPrefix, "change report");
    std::unique_ptr<WritableFile> file = replace.take_file();
    write_text(*file, "new");
    replace.finish_writing(std::move(file));
    // Counted from 1 after the operations so far. The four steps hold only for an unnamed file: a
    // named one is already closed by finish_writing, leaving just rename and flush.
    files.fail_operation(files.operations().size() + 4, c.error);  // link, close, rename, flush
    std::string message;
    try {
      replace.put_in_place();
    } catch (const FileIoError& error) {
      message = error.what();
    }
    // Shows that the fault hit the flush and not an earlier step.
    EXPECT_EQ(files.operations().back(), "sync folder /d");
    EXPECT_EQ(!message.empty(), c.told) << message;
    if (c.told) {
      EXPECT_EQ(message, "the change report was replaced, but a power loss may undo that: cannot "
                         "flush the folder of \"/d/report.csv\": Input/output error");
    }
    // The rename came before the flush, so the new content is in place even when an error is
    // thrown.
    EXPECT_EQ(files.bytes_of(kTarget), "new");
  }
}

TEST(DurableReplace, CopyFallsBackToABufferWhereTheKernelCannotCopy) {
  for (const int error : {EXDEV, ENOSYS, EOPNOTSUPP, EINVAL}) {
    SCOPED_TRACE(error);
    FaultInjectingFiles files = folder_with_target(true);
    // 3 MiB against a copy buffer of 1 MiB, so the fallback loop must go round at least three
    // times.
    files.put_file("/d/source", std::string(3u << 20, 's'));
    std::unique_ptr<ReadableFile> in;
    ASSERT_EQ(files.open_for_reading("/d/source", in), 0);
    DurableReplace replace(files, kTarget, kBackupPrefix, "backup copy");
    std::unique_ptr<WritableFile> out = replace.take_file();
    // take_file makes no file system call, so the next operation is the first copy_range in
    // copy_all; an operation added in between would take the fault instead.
    files.fail_operation(files.operations().size() + 1, error);
    copy_all(files, *in, "/d/source", *out, kTarget);
    replace.commit(std::move(out));
    EXPECT_EQ(files.bytes_of(kTarget), std::string(3u << 20, 's'));
    const auto& operations = files.operations();
    // Equal bytes alone would not tell a kernel copy from the fallback; the recorded read does.
    EXPECT_NE(std::find(operations.begin(), operations.end(), "read /d/source"), operations.end());
  }
}

TEST(DurableReplace, RealFilesCopyWholeAndAbandonedReplaceLeavesNothing) {
  const testing::ScratchDir dir;
  std::string bytes;
  // About 2.3 MB, more than one copy buffer, and no two lines are alike, so a lost, repeated or
  // misplaced piece would show.
  for (int i = 0; i < 300000; ++i) bytes += std::to_string(i) + "\r\n";
  testing::write_bytes(dir / "source", bytes);
  testing::write_bytes(dir / "target", "old");
  {
    std::unique_ptr<ReadableFile> in;
    ASSERT_EQ(system_files().open_for_reading(dir / "source", in), 0);
    DurableReplace replace(system_files(), dir / "target", kBackupPrefix, "backup copy");
    std::unique_ptr<WritableFile> out = replace.take_file();
    copy_all(system_files(), *in, dir / "source", *out, dir / "target");
    replace.commit(std::move(out));
  }
  EXPECT_EQ(testing::read_bytes(dir / "target"), bytes);
  {
    DurableReplace abandoned(system_files(), dir / "target", kBackupPrefix, "backup copy");
    std::unique_ptr<WritableFile> out = abandoned.take_file();
    write_text(*out, "never");
    // Without put_in_place, the end of the scope drops the new file: an unnamed one vanishes when
    // closed, a named one is removed by the destructor.
    abandoned.finish_writing(std::move(out));
  }
  EXPECT_EQ(testing::read_bytes(dir / "target"), bytes);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"source", "target"}));
}

}  // namespace
}  // namespace kelvane
