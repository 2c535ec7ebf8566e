// The report's path against the files of the run: the table, a parameter
// file or its backup under any spelling is refused; anything else passes.
#include "report_path_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "change_report.h"
#include "connection_string.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

TEST(ReportPathCheck, FilesOfTheRunAreRefusedUnderAnySpelling) {
  testing::ScratchDir dir;
  const std::string table = dir.write("plan.sqlite", "tables");
  const std::string a = dir.write("a.par", "1\r\n");
  dir.write("a.par.bak", "0\r\n");
  const std::string other = dir.write("other.csv", "an older report");
  std::filesystem::create_directory(dir.file("sub"));
  std::filesystem::create_symlink(a, dir.file("link-to-a"));
  const std::string table_said = "is the table's own file \"" + table + "\"";
  const std::string a_said = "is the parameter file \"" + a + "\" of the run";
  const struct {
    std::string report;
    std::string said;  // empty: passes
  } cases[] = {
      {table, table_said},
      {a, a_said},
      {dir.file("sub/../a.par"), a_said},
      {dir.file("link-to-a"), a_said},
      {a + ".bak", "is the backup copy of the parameter file \"" + a + "\" of the run"},
      {dir.file("b.par.bak"), "is the backup copy of the parameter file \"" + dir.file("b.par") +
                                  "\" of the run"},  // neither there yet
      {other, ""},
      {dir.file("new.csv"), ""},
      {"-", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    try {
      check_report_path(c.report, table, {a, dir.file("b.par")}, system_files());
      EXPECT_EQ(c.said, "") << "no error";
    } catch (const ReportPathError& error) {
      EXPECT_EQ(std::string(error.what()),
                "change report \"" + c.report + "\" " + c.said + "; nothing was changed");
    }
  }
}

TEST(ReportPathCheck, TableFileReadFromTheConnectionString) {
  EXPECT_EQ(database_file_of(build_connection_string("/data/plan;1.mdb")), "/data/plan;1.mdb");
  EXPECT_EQ(database_file_of("Provider=x;data source=t.csv   "), "t.csv");
  EXPECT_EQ(database_file_of("Provider=x"), "");
}

}  // namespace
}  // namespace kelvane
