// The unflushed file system: the same files as the one below it, with no
// flush reaching that one, and copies made by the other's own means.
#include "unflushed_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fault_injecting_files.h"
#include "text_file_write.h"

namespace kelvane {
namespace {

bool any_flush(const testing::FaultInjectingFiles& files) {
  return std::any_of(files.operations().begin(), files.operations().end(),
                     [](const std::string& operation) { return operation.starts_with("sync"); });
}

TEST(UnflushedFiles, WritesTheSameFilesWithoutAFlush) {
  testing::FaultInjectingFiles files;
  files.put_file("/d/a", "old");
  UnflushedFiles unflushed(files);
  replace_with_text(unflushed, "/d/a", "new", "file");
  EXPECT_EQ(files.bytes_of("/d/a"), "new");
  EXPECT_FALSE(any_flush(files));
  // The same write on the file system itself flushes.
  replace_with_text(files, "/d/a", "newer", "file");
  EXPECT_TRUE(any_flush(files));
}

TEST(UnflushedFiles, CopiesWithTheOtherFileSystemsOwnFiles) {
  testing::FaultInjectingFiles files;
  files.put_file("/d/from", "bytes to share");
  UnflushedFiles unflushed(files);
  std::unique_ptr<ReadableFile> from;
  ASSERT_EQ(unflushed.open_for_reading("/d/from", from), 0);
  std::unique_ptr<WritableFile> to;
  ASSERT_EQ(unflushed.create_exclusive("/d/to", 0644, to), 0);
  std::size_t copied = 0;
  ASSERT_EQ(unflushed.copy_range(*from, *to, 100, copied), 0);
  EXPECT_EQ(copied, 14u);
  EXPECT_EQ(to->sync(), 0);
  ASSERT_EQ(to->close(), 0);
  EXPECT_EQ(files.bytes_of("/d/to"), "bytes to share");
  EXPECT_FALSE(any_flush(files));
}

TEST(UnflushedFiles, HandsOnTheImmutableAndAppendOnlyMarks) {
  testing::FaultInjectingFiles files;
  files.put_file("/d/a", "bytes");
  files.set_attribute_flags(0x10);
  UnflushedFiles unflushed(files);
  unsigned flags = 0;
  ASSERT_EQ(unflushed.attribute_flags("/d/a", flags), 0);
  EXPECT_EQ(flags, 0x10u);
}

}  // namespace
}  // namespace kelvane
