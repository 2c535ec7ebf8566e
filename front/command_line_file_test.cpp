// A database named by its path alone, as a file manager or a desktop entry
// passes it: it counts as "DB=" when it names an existing file.
#include "command_line.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

TEST(BareDatabaseArgument, AnExistingFileIsTheDatabaseAndTheLastOneCounts) {
  const testing::ScratchDir scratch;
  const std::filesystem::path dir = scratch.path().string();
  const std::string plan = (dir / "plan.mdb").string();
  const std::string other = (dir / "other plan.sqlite").string();
  testing::write_bytes(plan, "x");
  testing::write_bytes(other, "x");
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string db_name;
    bool auto_run;
  } cases[] = {
      {"alone", {plan}, plan, false},
      {"with GO", {plan, "GO"}, plan, true},
      {"missing file is ignored", {(dir / "missing.mdb").string()}, "?", false},
      {"a folder is ignored", {dir.string()}, "?", false},
      {"later DB= wins", {plan, "DB=x.mdb"}, "x.mdb", false},
      {"later file wins over DB=", {"DB=x.mdb", plan}, plan, false},
      {"of two files the last", {plan, other}, other, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine line = read_command_line(c.arguments);
    EXPECT_EQ(line.database.value_or("?"), c.db_name);
    EXPECT_EQ(line.auto_run, c.auto_run);
  }
}

}  // namespace
}  // namespace kelvane
