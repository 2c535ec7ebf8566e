// Every table of the Access test databases, read through the provider, holds
// exactly the rows tests/data describes: in both the Jet 4 and ACE files.
#include <gtest/gtest.h>

#include "connection_string.h"
#include "params_tables.h"
#include "provider.h"
#include "file_system.h"

namespace kelvane {
namespace {

using testing::big_row;
using testing::FixtureTable;
using testing::test_data;

// The parameter is a fixture's file name, so every TEST_P here runs once for each format.
class AccessTablesTest : public ::testing::TestWithParam<const char*> {
 protected:
  std::unique_ptr<Provider> open() {
    return Provider::open(system_files(), build_connection_string(test_data(GetParam())));
  }
};

TEST_P(AccessTablesTest, EveryTableHoldsTheFixtureRows) {
  auto provider = open();
  for (const FixtureTable& expected : testing::params_tables()) {
    SCOPED_TRACE(expected.name);
    const RowSet read = provider->read_table(expected.name);
    EXPECT_EQ(read.columns, expected.columns);
    // Fatal on a mismatch, so that the row loop cannot index past the rows read.
    ASSERT_EQ(read.rows.size(), expected.rows.size());
    for (std::size_t r = 0; r < expected.rows.size(); ++r) {
      SCOPED_TRACE("row " + std::to_string(r + 1));
      EXPECT_EQ(read.rows[r], expected.rows[r]);
    }
  }
}

TEST_P(AccessTablesTest, BigHoldsTwentyThousandRowsByItsRule) {
  const RowSet read = open()->read_table("big");
  EXPECT_EQ(read.columns, testing::kFourColumns);
  ASSERT_EQ(read.rows.size(), static_cast<std::size_t>(testing::kBigRowCount));
  // A few rows are compared one by one first, so that a failure prints the row itself.
  for (int i : {0, 1, 2, 39, 40, 12345, 19999}) {
    SCOPED_TRACE("row index " + std::to_string(i));
    EXPECT_EQ(read.rows[static_cast<std::size_t>(i)], big_row(i));
  }
  // The full pass counts the differences and checks once, so a broken read gives one number
  // instead of thousands of messages.
  int mismatches = 0;
  for (int i = 0; i < testing::kBigRowCount; ++i) mismatches += read.rows[static_cast<std::size_t>(i)] != big_row(i);
  EXPECT_EQ(mismatches, 0);
}

// Only row counts are checked here; the contents are compared in the test of every table.
TEST_P(AccessTablesTest, TableNamesIgnoreCaseAndBrackets) {
  auto provider = open();
  EXPECT_EQ(provider->read_table("CdypFlan").rows.size(), 5u);
  EXPECT_EQ(provider->read_table("[special names]").rows.size(), 4u);
}

// "params." is 7 characters, so the tests are named "mdb" and "accdb". GoogleTest allows only
// letters, digits and underscores in these names, so the dot has to go.
INSTANTIATE_TEST_SUITE_P(BothFormats, AccessTablesTest, ::testing::Values("params.mdb", "params.accdb"),
                         [](const auto& info) { return std::string(info.param).substr(7); });

}  // namespace
}  // namespace kelvane
