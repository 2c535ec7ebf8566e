// Fields read as text or integer, and the datasets' cursor and listeners.
#include "dataset.h"

#include <gtest/gtest.h>

#include <cmath>

#include "connection.h"
#include "connection_string.h"
#include "database_errors.h"
#include "query.h"
#include "expect_error.h"
#include "params_tables.h"
#include "table.h"
#include "file_system.h"

namespace kelvane {
namespace {

using testing::test_data;

TEST(FieldTest, ReadsValuesAsText) {
  const struct {
    Value value;
    std::string text;
  } cases[] = {
      {Value{}, ""},
      {Value{std::int64_t{-42}}, "-42"},
      {Value{0.1 + 0.2}, "0.30000000000000004"},
      {Value{1234.5678}, "1234.5678"},
      {Value{3.0}, "3"},
      {Value{1e21}, "1e+21"},
      {Value{std::string("\u03c0\u22483.14")}, "\u03c0\u22483.14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Field("cntnt", c.value).AsString(), c.text);
    EXPECT_EQ(value_text(c.value), c.text);
  }
}

TEST(FieldTest, ReadsWholeNumbersWithin32BitsAsIntegers) {
  // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int,
  // so negating that literal would not give an int.
  const struct {
    Value value;
    std::int32_t number;
  } cases[] = {
      {Value{}, 0},
      {Value{std::int64_t{7}}, 7},
      {Value{std::int64_t{-2147483648LL}}, -2147483647 - 1},
      {Value{3.0}, 3},
      {Value{-0.0}, 0},
      {Value{std::string("2")}, 2},
      {Value{std::string(" 3")}, 3},
      {Value{std::string("  -12")}, -12},
      {Value{std::string("+5")}, 5},
      {Value{std::string("007")}, 7},
      {Value{std::string("2147483647")}, 2147483647},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(value_text(c.value));
    EXPECT_EQ(Field("line", c.value).AsInteger(), c.number);
  }
}

// Empty text is refused although NULL reads as 0, and "3 " is refused although " 3" is accepted:
// blanks are skipped only in front.
TEST(FieldTest, RefusesOtherValuesNamingColumnAndValue) {
  const Value cases[] = {
      std::string("x"), std::string(""), std::string("3 "), std::string("1.5"), std::string("1e3"),
      std::string("0x10"), std::string("+-5"), std::string("- 5"), std::string("2147483648"),
      std::string("99999999999999999999"), std::int64_t{2147483648LL}, 2.5, std::nan(""), 3e10,
  };
  for (const Value& value : cases) {
    SCOPED_TRACE(value_text(value));
    try {
      Field("line", value).AsInteger();
      // Reached only when AsInteger returns. It records the failure without throwing, so the
      // remaining values are still tried.
      ADD_FAILURE() << "converted";
    } catch (const ConversionError& error) {
      EXPECT_EQ(std::string(error.what()), "column \"line\": \"" + value_text(value) + "\" is not an integer");
    }
  }
}

class CountingListener : public DataSetListener {
 public:
  void rows_changed() override { ++rows; }
  void current_row_changed() override { ++moves; }
  int rows = 0;
  int moves = 0;
};

class DataSetTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each starts with its own open connection. If
  // Open throws here, the test body does not run.
  DataSetTest() {
    connection_.set_connection_string(build_connection_string(test_data("params.mdb")));
    connection_.Open();
  }
  Connection connection_{system_files()};
};

TEST_F(DataSetTest, QueryWalksItsRowsAndTellsListeners) {
  Query query(connection_);
  CountingListener listener;
  query.add_listener(listener);
  // The query is not active yet, so the Close inside set_sql_lines returns early and the listener
  // hears nothing.
  query.set_sql_lines({"select line, item, cntnt from cdypflan", "where fname = ? order by line, item"});
  EXPECT_EQ(query.sql_text(), "select line, item, cntnt from cdypflan\r\nwhere fname = ? order by line, item\r\n");
  query.set_parameters({"para1.txt"});
  EXPECT_TRUE(query.Eof());
  query.Open();
  // One notice, from set_rows: the Close at the start of Open found nothing to close.
  EXPECT_EQ(listener.rows, 1);
  query.First();
  std::vector<std::string> seen;
  while (!query.Eof()) {
    // "LINE" finds the column selected as "line", since names are matched without regard to case.
    seen.push_back(std::to_string(query.FieldByName("LINE").AsInteger()) + "/" + query.FieldByName("cntnt").AsString());
    query.Next();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1/-3", "2/7.5", "2/100"}));
  EXPECT_EQ(query.current_row(), 2u) << "Next at the end leaves the cursor on the last row";
  // Current row and readable row differ here: current_row still gives 2, but Eof is on, so
  // FieldByName refuses an existing column.
  EXPECT_THROW(query.FieldByName("line"), DatabaseError);
  query.move_to(0);
  EXPECT_FALSE(query.Eof());
  // The count is 5 by now: one from set_rows, one from First, two from the Next calls that moved,
  // one from move_to. The Next that turned Eof on told nobody.
  EXPECT_GE(listener.moves, 4);

  query.set_sql_lines({"select 1"});
  EXPECT_FALSE(query.Active()) << "new lines close the query";
  // Close reports changed rows only, so this goes from 1 to 2.
  EXPECT_EQ(listener.rows, 2);
  EXPECT_FALSE(query.current_row().has_value());
  // The query keeps a bare pointer, and the listener, declared after it, is destroyed first; it is
  // taken off the list while both exist.
  query.remove_listener(listener);
}

TEST_F(DataSetTest, EmptyResultIsAtEofAtOnce) {
  Query query(connection_);
  query.set_sql_lines({" select distinct fname from  empty_changes"});
  query.Open();
  query.First();
  // Active depends on a successful open and not on the number of rows, so an empty result is
  // active and at Eof together.
  EXPECT_TRUE(query.Active());
  EXPECT_TRUE(query.Eof());
  EXPECT_FALSE(query.current_row().has_value());
}

TEST_F(DataSetTest, FieldByNameNamesAMissingColumn) {
  Query query(connection_);
  query.set_sql_lines({"select fname, line, cntnt from no_item_col"});
  query.Open();
  // FieldByName looks for the column before it tests Eof, so the error names the column whether or
  // not there is a row to read.
  testing::expect_throws_naming<DatabaseError>([&] { query.FieldByName("item"); }, {"\"item\""});
}

TEST_F(DataSetTest, TableReadsAllRowsAndColumns) {
  Table table(connection_, "odd_types");
  table.Open();
  EXPECT_EQ(table.column_names(), (std::vector<std::string>{"fname", "line", "item", "cntnt", "weight"}));
  ASSERT_EQ(table.row_count(), 3u);
  // Arguments are row, then column, both counted from 0: (2, 1) is "line" in the third row and (1,
  // 4) is "weight" in the second.
  EXPECT_EQ(value_text(table.value(2, 1)), "32767");
  EXPECT_EQ(value_text(table.value(1, 4)), "1234.5678");
}

TEST(ConnectionTest, DatasetsNeedAnOpenConnection) {
  Connection connection{system_files()};
  connection.set_connection_string(build_connection_string(test_data("missing.mdb")));
  EXPECT_THROW(connection.Open(), DatabaseError);
  // The provider is assigned only once Provider::open has returned, so a throw leaves it null.
  EXPECT_FALSE(connection.Connected());
  Query query(connection);
  query.set_sql_lines({"select 1"});
  EXPECT_THROW(query.Open(), DatabaseError);
  EXPECT_FALSE(query.Active());
  // Without a provider this does nothing, unlike provider(), which throws.
  connection.drop_loaded_tables();
}

}  // namespace
}  // namespace kelvane
