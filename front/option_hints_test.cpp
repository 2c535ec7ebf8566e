// Mistyped words are reported; options and other arguments are not.
#include "option_hints.h"

#include <gtest/gtest.h>

#include "errors.h"
#include "table_box_default.h"
#include "working_folder.h"

namespace kelvane {
namespace {

TEST(OptionHints, NameWhatWasProbablyMeant) {
  // The quiet cases mark the limits of the guess: "table" is another spelling of CL=, but without
  // a slash or "=" and with more than two characters it passes as an ordinary word, while "T" is
  // short enough to be warned about.
  const struct {
    const char* argument;
    const char* warning;  // "" for none
  } cases[] = {
      {"/CL=plan", "ignoring \"/CL=plan\": did you mean \"CL=plan\"?"},
      {"DB", "ignoring \"DB\": did you mean \"DB=path\"?"},
      {"D=x.mdb", "ignoring \"D=x.mdb\": did you mean \"DB=x.mdb\"?"},
      {"database=x.mdb", "ignoring \"database=x.mdb\": did you mean \"DB=x.mdb\"?"},
      {"T", "ignoring \"T\": did you mean \"T=milliseconds\"?"},
      {"/go", "ignoring \"/go\": did you mean \"GO\"?"},
      // "-" arguments are refused as unknown options before this is asked.
      {"--db=x.mdb", ""}, {"-GO", ""}, {"--verbose", ""}, {"-x", ""},
      // Options, and arguments that do not look like one.
      {"DB=x", ""}, {"cl=plan", ""}, {"t=5", ""}, {"go", ""}, {"!", ""}, {"--no-window", ""},
      {"--help", ""}, {"-h", ""}, {"--version", ""}, {"", ""}, {"GO!", ""}, {"xDB=a", ""},
      {"/data/plan.mdb", ""}, {"plan.mdb", ""}, {"table", ""}, {"!!", ""},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> warnings = ignored_option_warnings({c.argument});
    if (*c.warning == '\0') {
      // The streamed text is evaluated only when the check fails, that is when there is a warning,
      // so front() is not called on an empty list.
      EXPECT_TRUE(warnings.empty()) << c.argument << ": " << warnings.front();
    } else {
      EXPECT_EQ(warnings, std::vector<std::string>{c.warning}) << c.argument;
    }
  }
}

// The whole argument must equal a listed name, case included, so "-H" and the shortened "--h" do
// not count.
TEST(OptionHints, DashHAsksForHelp) {
  EXPECT_TRUE(asks_for_help({"DB=x", "-h"}));
  EXPECT_TRUE(asks_for_help({"--help"}));
  EXPECT_FALSE(asks_for_help({"-H", "--h", "help"}));
}

// The argument after a bare -C or --directory is its folder whatever it looks like, hence "-x"
// among the folders.
TEST(WorkingFolders, AreTakenOutOfTheArgumentsInOrder) {
  const WorkingFolders taken =
      take_working_folders({"-C", "run_017", "DB=plan.sqlite", "--directory=a b", "GO", "--directory", "-x", "!"});
  EXPECT_EQ(taken.folders, (std::vector<std::string>{"run_017", "a b", "-x"}));
  EXPECT_EQ(taken.arguments, (std::vector<std::string>{"DB=plan.sqlite", "GO", "!"}));
  // A folder that is missing and one that is empty are refused alike, in either way of writing it.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"GO", "-C"}, {"--directory"}, {"--directory="}, {"-C", ""}}) {
    EXPECT_THROW(take_working_folders(arguments), OptionError) << arguments.back();
  }
}

// A table box that is empty or holds "Edit6" counts as untouched, while "mine" is kept. With "?"
// as the name the database box decides, and names with a blank or a leading digit get brackets.
TEST(TableBoxDefault, ACsvFileNamesItsTableUnlessTheUserDidSo) {
  const struct {
    const char* db_name;
    const char* database_box;
    const char* table_box;
    std::optional<std::string> expected;
  } cases[] = {
      {"runs/changes.csv", "", "Edit6", "changes"},
      {"?", "Plan.TSV", "", "Plan"},
      {"run 1.csv", "", "", "[run 1]"},
      {"2024.csv", "", "", "[2024]"},
      {"changes.csv", "", "mine", std::nullopt},
      {"changes.mdb", "", "Edit6", std::nullopt},
      {"?", "demo_daten_v2.mdb", "Edit6", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table_box_for_database(c.db_name, c.database_box, c.table_box), c.expected) << c.db_name;
  }
}

}  // namespace
}  // namespace kelvane
