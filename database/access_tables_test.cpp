// Every table of the Access test databases, read through the provider, holds
// exactly the rows the fixtures describe: in both the Jet 4 and ACE files.
#include <gtest/gtest.h>

#include <cstdio>

#include "connection_string.h"
#include "provider.h"

namespace kelvane {
namespace {

// Compares what the provider returns with expected rows built here, once for each database format.
// Small tables are spelled out in full as literals, while the big one is computed row by row from
// its index. Values compare by held type as well as content, so an integer 1 differs from a real
// 1.0 and from the text "1", and NULL differs from empty text. Rows and columns are matched by
// position, so their order counts too.
const Value kNull{};
Value I(std::int64_t number) { return number; }
Value D(double number) { return number; }
Value T(std::string text) { return text; }

struct ExpectedTable {
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::vector<Value>> rows;
};

const std::vector<std::string> kPlanColumns = {"id", "fname", "line", "item", "cntnt", "remark"};
const std::vector<std::string> kFourColumns = {"fname", "line", "item", "cntnt"};

// Several rows sit on edges: 200 would turn negative if read as a signed byte, 32767 is the
// largest signed 16-bit number, " 3" must keep its blank, and null_fname holds a NULL next to an
// empty text.
std::vector<ExpectedTable> small_tables() {
  return {
      {"cdypflan", kPlanColumns,
       {{I(1), T("para1.txt"), I(2), I(1), T("7.5"), kNull},
        {I(2), T("para1.txt"), I(1), I(2), T("-3"), T("neg")},
        {I(3), T("para1.txt"), I(2), I(3), T("100"), kNull},
        {I(4), T("sub/para2.txt"), I(3), I(1), T("0.25"), T("subdir")},
        {I(5), T("para3.txt"), I(1), I(1), T("42"), T("answer")}}},
      {"changes", kPlanColumns,
       {{I(1), T("a.txt"), I(1), I(1), T("1"), T("first")},
        {I(2), T("a.txt"), I(1), I(1), T("2"), T("dup")},
        {I(3), T("a.txt"), kNull, I(2), T("5"), T("noline")},
        {I(4), T("b.txt"), I(2), kNull, T("6"), T("noitem")},
        {I(5), T("b.txt"), I(3), I(1), kNull, T("nocntnt")},
        {I(6), T("b.txt"), I(1), I(2), T("-1.5"), kNull}}},
      {"empty_changes", kFourColumns, {}},
      {"no_item_col", {"fname", "line", "cntnt"},
       {{T("para1.txt"), I(1), T("5")}, {T("para2.txt"), I(2), T("6")}}},
      {"text_numbers", kFourColumns,
       {{T("t.txt"), T("2"), T("1"), T("1.5")},
        {T("t.txt"), T("x"), T("1"), T("2.5")},
        {T("t.txt"), T(" 3"), T("2"), T("3.5")}}},
      {"odd_types", {"fname", "line", "item", "cntnt", "weight"},
       {{T("odd.txt"), I(1), I(1), T("12.5"), D(0.5)},
        {T("odd.txt"), I(2), I(200), T([] {
           std::string memo;
           // Ten digits 36 times give 360 characters, so text cut short on the way fails the
           // comparison.
           for (int i = 0; i < 36; ++i) memo += "1234567890";
           return memo;
         }()),
         D(1234.5678)},
        {T("odd2.txt"), I(32767), I(0), T("-7"), D(-2.75)}}},
      {"special names", kFourColumns,
       {{T("o'brien.txt"), I(1), I(1), T("1")},
        {T("quote\"d.txt"), I(2), I(1), T("2")},
        {T("Pflanzen_\u00e4\u00f6\u00fc.txt"), I(3), I(2), T("\u03c0\u22483.14")},
        {T("semi;colon.txt"), I(4), I(1), T("4")}}},
      {"null_fname", kFourColumns,
       {{kNull, I(1), I(1), T("1")}, {T(""), I(2), I(1), T("2")}, {T("ok.txt"), I(3), I(1), T("3")}}},
  };
}

// big: row i names file i div 40, line i mod 40 + 1, item i mod 3 + 1,
// and i/4 with two decimals.
std::vector<Value> big_row(int i) {
  char fname[16];
  char cntnt[16];
  std::snprintf(fname, sizeof fname, "f%03d.txt", i / 40);
  std::snprintf(cntnt, sizeof cntnt, "%d.%02d", i / 4, (i % 4) * 25);
  return {T(fname), I(i % 40 + 1), I(i % 3 + 1), T(cntnt)};
}

class AccessTablesTest : public testing::TestWithParam<const char*> {
 protected:
  std::unique_ptr<Provider> open() {
    return Provider::open(build_connection_string(std::string(KELVANE_TEST_DATA) + "/" + GetParam()));
  }
};

TEST_P(AccessTablesTest, EveryTableHoldsTheFixtureRows) {
  auto provider = open();
  for (const ExpectedTable& expected : small_tables()) {
    SCOPED_TRACE(expected.name);
    const RowSet read = provider->read_table(expected.name);
    EXPECT_EQ(read.columns, expected.columns);
    // Stops the test on a different row count, since the loop below indexes read.rows by the
    // expected count.
    ASSERT_EQ(read.rows.size(), expected.rows.size());
    for (std::size_t r = 0; r < expected.rows.size(); ++r) {
      SCOPED_TRACE("row " + std::to_string(r + 1));
      EXPECT_EQ(read.rows[r], expected.rows[r]);
    }
  }
}

TEST_P(AccessTablesTest, BigHoldsTwentyThousandRowsByItsRule) {
  const RowSet read = open()->read_table("big");
  EXPECT_EQ(read.columns, kFourColumns);
  ASSERT_EQ(read.rows.size(), 20000u);
  // These few are compared singly so that a failure shows the row itself; 39 and 40 lie on either
  // side of the step from the first file name to the second.
  for (int i : {0, 1, 2, 39, 40, 12345, 19999}) {
    SCOPED_TRACE("row index " + std::to_string(i));
    EXPECT_EQ(read.rows[static_cast<std::size_t>(i)], big_row(i));
  }
  int mismatches = 0;
  // Mismatches are counted rather than expected one by one, so a broken read gives one failure and
  // not thousands.
  for (int i = 0; i < 20000; ++i) mismatches += read.rows[static_cast<std::size_t>(i)] != big_row(i);
  EXPECT_EQ(mismatches, 0);
}

TEST_P(AccessTablesTest, TableNamesIgnoreCaseAndBrackets) {
  auto provider = open();
  EXPECT_EQ(provider->read_table("CdypFlan").rows.size(), 5u);
  EXPECT_EQ(provider->read_table("[special names]").rows.size(), 4u);
}

// Dropping the seven characters of "params." leaves "mdb" and "accdb"; googletest does not accept
// a dot in a test name.
INSTANTIATE_TEST_SUITE_P(BothFormats, AccessTablesTest, testing::Values("params.mdb", "params.accdb"),
                         [](const auto& info) { return std::string(info.param).substr(7); });

}  // namespace
}  // namespace kelvane
