// The waits of a rewrite: once per rewrite, the events run and then the
// pacing wait passes, while the new content is whole and flushed and the
// old file is still in place, so that a window painting meanwhile shows the
// file as it was and a run stopped during the wait leaves it whole.
#include "rewrite_waits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fault_injecting_files.h"
#include "file_rewrite.h"
#include "file_update_rows.h"

namespace kelvane {
namespace {

using testing::FaultInjectingFiles;

const std::filesystem::path kFile = "/models/crop.par";
const std::string kBefore = "a 1 2\r\nb 3 4\r\n";

// What the disk showed at each wait, and how far the rewrite had got.
struct Seen {
  std::string wait;
  std::optional<std::string> bytes;
  std::size_t operations;
};

class WatchingWaits : public RewriteWaits {
 public:
  explicit WatchingWaits(FaultInjectingFiles& files) : files_(files) {}
  void let_events_run() override { note("events"); }
  void wait_pacing_tick() override { note("pacing"); }
  std::vector<Seen> seen;

 private:
  void note(const std::string& wait) { seen.push_back({wait, files_.bytes_of(kFile), files_.operations().size()}); }
  FaultInjectingFiles& files_;
};

// Where the first operation that starts with `start` stands, counted from 1.
std::size_t first_operation(const FaultInjectingFiles& files, const std::string& start, std::size_t after = 0) {
  const auto& operations = files.operations();
  const auto found = std::find_if(operations.begin() + static_cast<std::ptrdiff_t>(after), operations.end(),
                                  [&](const std::string& each) { return each.starts_with(start); });
  return static_cast<std::size_t>(found - operations.begin()) + 1;
}

TEST(RewriteWaits, ComeOncePerRewriteBetweenTheLastWriteAndTheFlush) {
  const LineChange rows[] = {{1, 2, u"20"}, {2, 1, u"30"}};
  const struct {
    const char* name;
    std::function<void(FaultInjectingFiles&, RewriteWaits&)> rewrite;
    std::string after;
  } cases[] = {
      {"one row",
       [](FaultInjectingFiles& files, RewriteWaits& waits) {
         file_update(files, kFile.string(), 1, 2, u"20", num_chars, waits, CodePage::windows_1252(), {});
       },
       "a 1 20\r\nb 3 4\r\n"},
      {"two rows in one rewrite",
       [&rows](FaultInjectingFiles& files, RewriteWaits& waits) {
         file_update_rows(files, kFile.string(), rows, num_chars, waits, CodePage::windows_1252(), {});
       },
       "a 1 20\r\nb 30 4\r\n"},
  };
  for (const auto& c : cases) {
    for (const bool unnamed : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.name << (unnamed ? ", unnamed new file" : ", named new file"));
      FaultInjectingFiles files;
      files.allow_unnamed_files(unnamed);
      files.put_file(kFile, kBefore);
      WatchingWaits waits(files);
      c.rewrite(files, waits);
      ASSERT_EQ(files.bytes_of(kFile), c.after);
      ASSERT_EQ(waits.seen.size(), 2u);
      EXPECT_EQ(waits.seen[0].wait, "events");
      EXPECT_EQ(waits.seen[1].wait, "pacing");
      const std::size_t flush = first_operation(files, "sync /models/");
      const std::size_t rename = first_operation(files, "rename ");
      const auto& operations = files.operations();
      const auto is_write = [](const std::string& each) { return each.starts_with("write "); };
      const auto writes = static_cast<std::size_t>(std::count_if(operations.begin(), operations.end(), is_write));
      for (const Seen& seen : waits.seen) {
        SCOPED_TRACE(seen.wait);
        EXPECT_EQ(seen.bytes, kBefore);
        // The new file written whole, and neither flushed (its write-back
        // goes on during the waits) nor in place.
        std::size_t written = 0;
        for (std::size_t i = 0; i < seen.operations; ++i) written += is_write(operations[i]) ? 1 : 0;
        EXPECT_EQ(written, writes);
        EXPECT_LT(seen.operations, flush);
        EXPECT_LT(seen.operations, rename);
      }
    }
  }
}

}  // namespace
}  // namespace kelvane
