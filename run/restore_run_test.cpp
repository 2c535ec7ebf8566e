// Restoring files from their backups: each file on its own, a missing
// backup an error for that file only, and a listing that changes nothing.
#include "restore_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

TEST(Restore, EachFileFromItsBackupMissingBackupFailsAlone) {
  for (const bool list_only : {false, true}) {
    SCOPED_TRACE(list_only ? "list only" : "restore");
    testing::ScratchDir dir;
    const std::string a = dir.write("a.par", "changed a\r\n");
    dir.write("a.par.bak", "original a\n");
    const std::string b = dir.write("b.par", "changed b\r\n");  // no backup
    const std::string c = dir.write("c.par", "changed c\r\n");
    dir.write("c.par.bak", "original c\r\n");
    ASSERT_EQ(::chmod(c.c_str(), 0640), 0);
    SleepWaits waits(std::chrono::milliseconds(0));
    const auto outcomes = restore_files({a, b, c}, list_only, waits);
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].problem, "");
    EXPECT_NE(outcomes[1].problem.find(b + ".bak"), std::string::npos) << outcomes[1].problem;
    EXPECT_NE(outcomes[1].problem.find("No such file"), std::string::npos) << outcomes[1].problem;
    EXPECT_EQ(outcomes[2].problem, "");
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
      EXPECT_EQ(error.problems(), std::vector<std::string>{outcomes[1].problem});
    }
  }
}

}  // namespace
}  // namespace kelvane
