// Numbers that the item rule splits: one number written with an exponent or
// a decimal comma fails the check when a later row of its line would hit a
// part of it; every other text keeps the item rule's shifting.
#include "split_number_check.h"

#include <gtest/gtest.h>

#include <optional>

#include "file_bytes.h"
#include "plan_check_error.h"
#include "run_test_kit.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

const std::string kLine = "r 1.0 2.0 3.0\n";

// Each text as row (line 1, item 1), alone and with a later row (line 1,
// item 2, "9.0"): the file after the run, or the fix the check suggests.
TEST(SplitNumbers, FailTheCheckOnlyWhereALaterRowOfTheLineFollows) {
  const struct {
    const char* text;
    const char* alone;       // the file after the row alone
    const char* with_later;  // after both rows; nullptr: the check fails
    const char* fix;         // what the message suggests
  } cases[] = {
      // One number that the item rule reads as two.
      {"1.5e-3", "r 1.5e-3 2.0 3.0\n", nullptr, "write it without an exponent, as 0.0015"},
      {"2E+05", "r 2E+05 2.0 3.0\n", nullptr, "write it without an exponent, as 200000"},
      {"-1.5E-3", "r -1.5E-3 2.0 3.0\n", nullptr, "without an exponent, as -0.0015"},
      {"1e5", "r 1e5 2.0 3.0\n", nullptr, "without an exponent, as 100000"},
      {"+6.02e1", "r +6.02e1 2.0 3.0\n", nullptr, "without an exponent, as 60.2"},
      {"0,75", "r 0,75 2.0 3.0\n", nullptr, "write it with a decimal point, as 0.75"},
      {"-12,5", "r -12,5 2.0 3.0\n", nullptr, "with a decimal point, as -12.5"},
      {"1,5e-3", "r 1,5e-3 2.0 3.0\n", nullptr,
       "with a decimal point and without an exponent, as 0.0015"},
      {" 2.5e2 ", "r  2.5e2  2.0 3.0\n", nullptr, "as 250"},
      {"1e300", "r 1e300 2.0 3.0\n", nullptr, "write it without an exponent"},
      // Fortran's D notation is refused alike.
      {"1.5D-03", "r 1.5D-03 2.0 3.0\n", nullptr, "write it without an exponent, as 0.0015"},
      {"1.5d-3", "r 1.5d-3 2.0 3.0\n", nullptr, "without an exponent, as 0.0015"},
      {"2.0D+00", "r 2.0D+00 2.0 3.0\n", nullptr, "without an exponent, as 2.0"},
      {"1.5D0", "r 1.5D0 2.0 3.0\n", nullptr, "without an exponent, as 1.5"},
      // One item, whatever the notation: nothing shifts.
      {"1.5", "r 1.5 2.0 3.0\n", "r 1.5 9.0 3.0\n", nullptr},
      {"+5", "r +5 2.0 3.0\n", "r +5 9.0 3.0\n", nullptr},
      {"-5", "r -5 2.0 3.0\n", "r -5 9.0 3.0\n", nullptr},
      {" 7 ", "r  7  2.0 3.0\n", "r  7  9.0 3.0\n", nullptr},
      {"5,", "r 5, 2.0 3.0\n", "r 5, 9.0 3.0\n", nullptr},
      // Plainly several values, or none: the later items shift as today.
      {"3 4", "r 3 4 2.0 3.0\n", "r 3 9.0 2.0 3.0\n", nullptr},
      {"1,5,7", "r 1,5,7 2.0 3.0\n", "r 1,9.0,7 2.0 3.0\n", nullptr},
      {"", "r  2.0 3.0\n", "r  2.0 9.0\n", nullptr},
      {"n/a", "r n/a 2.0 3.0\n", "r n/a 2.0 9.0\n", nullptr},
      {"e5", "r e5 2.0 3.0\n", "r e5 9.0 3.0\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    for (const bool later : {false, true}) {
      SCOPED_TRACE(later ? "with a later row" : "alone");
      testing::ScratchDir dir;
      const InFolder in_folder(dir.file(""));
      dir.write("r.par", kLine);
      std::vector<TableRow> rows{{"r.par", 1, 1, c.text}};
      if (later) rows.emplace_back("r.par", 1, 2, "9.0");
      write_change_table("plan.sqlite", rows);
      FileRun run("plan.sqlite");
      const char* expected = later ? c.with_later : c.alone;
      try {
        run.go();
        EXPECT_NE(expected, nullptr) << "the run went through";
      } catch (const PlanCheckError& error) {
        ASSERT_EQ(expected, nullptr) << error.what();
        ASSERT_EQ(error.problems().size(), 1u) << error.what();
        const std::string& problem = error.problems().front();
        // The file, the line and item of both rows, the text and the fix.
        EXPECT_EQ(problem.rfind(std::string("r.par:1:1: \"") + c.text + "\" is one number", 0), 0u)
            << problem;
        EXPECT_NE(problem.find("the later row for line 1 item 2 (\"9.0\")"), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.fix), std::string::npos) << problem;
        EXPECT_FALSE(std::filesystem::exists("r.par.bak"));
      }
      EXPECT_EQ(testing::read_bytes("r.par"), expected ? expected : kLine);
    }
  }
}

// The rows that follow on the line decide, not the rows of other lines; the
// same item named again would hit the first part of the number too.
TEST(SplitNumbers, OnlyLaterRowsOfTheSameLineCount) {
  const struct {
    const char* name;
    std::vector<ChangeRow> rows;
    std::vector<std::size_t> failing;
  } cases[] = {
      {"a later line", {{1, 1, "1e5"}, {2, 1, "9"}}, {}},
      {"an earlier item of the line", {{1, 1, "9"}, {1, 2, "1e5"}}, {}},
      {"the same item again", {{1, 1, "1e5"}, {1, 1, "9"}}, {0}},
      {"line 0 is line 1", {{0, 1, "0,5"}, {1, 3, "9"}}, {0}},
      {"two split numbers on a line", {{3, 1, "1e5"}, {3, 2, "2e5"}, {3, 4, "1"}}, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::size_t> failing;
    for (const auto& [index, problem] : split_number_problems({"p.par", c.rows, {}})) failing.push_back(index);
    EXPECT_EQ(failing, c.failing);
  }
}

}  // namespace
}  // namespace kelvane
