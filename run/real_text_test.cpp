// REAL values of a table: a cntnt written with the digits a double holds and
// never an exponent, an expect compared as a number, a run id as its
// shortest text.
#include "real_text.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <string>

#include "file_bytes.h"
#include "plan_check_error.h"
#include "run_test_kit.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

// Tests the conversion functions directly first, then their effect in whole runs. The run tests
// build a SQLite plan and parameter files in a scratch folder, run the plan, and look at the bytes
// of the files or at the run's record. Between them they cover a REAL as the text to write, as the
// expected value and as the run id.
TEST(RealText, FifteenDigitsInFixedNotation) {
  const struct {
    double number;
    std::string text;
  } cases[] = {
      {8.0, "8"},
      {0.1 + 0.2, "0.3"},
      {1e-05, "0.00001"},
      {-2.5, "-2.5"},
      {-0.0, "0"},
      {1e20, "100000000000000000000"},
      {123456789012345678.0, "123456789012346000"},
      {0.000123456789012345678, "0.000123456789012346"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {99999999999999.9, "99999999999999.9"},
      {99999999999999.99, "100000000000000"},
      {0.9999999999999999, "1"},
      {1e-300, "0." + std::string(299, '0') + "1"},
      {std::numeric_limits<double>::infinity(), "inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(fixed_real_text(c.number), c.text) << c.text;
}

TEST(RealText, AnItemReadAsANumber) {
  EXPECT_EQ(number_as_real_text("8.0"), "8");
  // The final 1 is the sixteenth significant digit, so rounding to fifteen drops it.
  EXPECT_EQ(number_as_real_text("8.000000000000001"), "8");
  EXPECT_EQ(number_as_real_text("-.5"), "-0.5");
  EXPECT_EQ(number_as_real_text("1.2.3"), std::nullopt);
  // Parsing stops at the second "-", so the text is refused instead of being taken as 1.
  EXPECT_EQ(number_as_real_text("1-2"), std::nullopt);
  EXPECT_EQ(number_as_real_text(""), std::nullopt);
}

// Opening creates the database where there is none, and a later call with the same path works on
// the table already in it. A failed ASSERT_EQ leaves this helper only; the calling test goes on.
void write_sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Each REAL as the item rule can read it back as one number.
TEST(RealText, ARealCntntIsWrittenAsOneNumber) {
  testing::ScratchDir dir;
  const InFolder in(dir.file(""));
  testing::write_bytes("crop.par", "a 1\nb 2\nc 3\nd 4 5\n");
  write_sql("plan.sqlite",
            "create table plan (fname text, line integer, item integer, cntnt real);"
            "insert into plan values ('crop.par', 1, 1, 8.0), ('crop.par', 2, 1, 0.1 + 0.2),"
            " ('crop.par', 3, 1, 1e-5), ('crop.par', 4, 1, 1.5e-3), ('crop.par', 4, 2, -2.0);");
  FileRun("plan.sqlite").go();
  EXPECT_EQ(testing::read_bytes("crop.par"), "a 8\nb 0.3\nc 0.00001\nd 0.0015 -2\n");
}

// The file's text read as a number: "8.0" and "8.00" match 8.0, "8.5" does not.
TEST(RealText, ARealExpectIsComparedAsANumber) {
  testing::ScratchDir dir;
  const InFolder in(dir.file(""));
  testing::write_bytes("crop.par", "TBASE 8.0\nRUE 1.25\nK 0.30\nX 1.2.3\n");
  write_sql("plan.sqlite",
            "create table plan (fname text, line integer, item integer, cntnt text, expect real);"
            "insert into plan values ('crop.par', 1, 1, '9.5', 8.0), ('crop.par', 2, 1, '1.3', 1.25),"
            " ('crop.par', 3, 1, '0.4', 0.1 + 0.2), ('crop.par', 4, 1, '2', 1.2);");
  FileRun run("plan.sqlite");
  try {
    run.go();
    // Without this line a run that threw nothing would pass the test with the problems never
    // compared.
    ADD_FAILURE() << "the run went through";
  } catch (const PlanCheckError& error) {
    // One problem is expected out of four rows. "0.30" matches 0.1 + 0.2 because both become 0.3
    // at fifteen digits, while "1.2.3" is no number and so cannot match 1.2.
    EXPECT_EQ(error.problems(), std::vector<std::string>{"crop.par:4:1: expected the number 1.2, found \"1.2.3\": "
                                                         "the file changed since the table was written"});
  }
  // The failing row holds back the whole file: the three rows that match are not applied either.
  EXPECT_EQ(testing::read_bytes("crop.par"), "TBASE 8.0\nRUE 1.25\nK 0.30\nX 1.2.3\n");
  // With the fourth row gone the same file goes through, which shows that the other three
  // expectations were met.
  write_sql("plan.sqlite", "delete from plan where line = 4;");
  FileRun("plan.sqlite").go();
  EXPECT_EQ(testing::read_bytes("crop.par"), "TBASE 9.5\nRUE 1.3\nK 0.4\nX 1.2.3\n");
}

// A REAL run id is its shortest text: 1.0 is run 1, 2.5 is run 2.5.
TEST(RealText, ARealRunIdIsItsShortestText) {
  testing::ScratchDir dir;
  const InFolder in(dir.file(""));
  write_sql("plan.sqlite",
            "create table plan (fname text, line integer, item integer, cntnt text, run real);"
            "insert into plan values ('a.par', 1, 1, '5', 1.0), ('b.par', 1, 1, '6', 2.5);");
  for (const auto& [run_id, file] : {std::pair{"1", "a.par"}, std::pair{"2.5", "b.par"}}) {
    // Both files are written anew for each run id, so the second run does not start from what the
    // first one changed.
    testing::write_bytes("a.par", "a 1\n");
    testing::write_bytes("b.par", "b 1\n");
    FileRun run("plan.sqlite");
    run.request.run_id = run_id;
    run.go();
    // An ASSERT and not an EXPECT, since the next line reads the first entry and must not be
    // reached with an empty record.
    ASSERT_EQ(run.record.size(), 1U) << run_id;
    // Each run id has one row in the plan, so the file name alone tells which row was chosen.
    EXPECT_EQ(run.record[0].fname, file);
  }
}

}  // namespace
}  // namespace kelvane
