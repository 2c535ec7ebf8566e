// Reading a run's rows once: grouped by file in the name list's order, each
// file's rows by line and item.
#include "run_rows.h"

#include <gtest/gtest.h>

#include "connection_string.h"
#include "database_errors.h"
#include "dataset.h"
#include "run_test_kit.h"
#include "test_temp_dir.h"

namespace kelvane {
namespace {

// Checks that read_run_rows returns one entry per requested name, in the order of the names, with
// each entry's rows sorted by line and item. Each test opens a connection, reads through its
// provider and compares rows field by field with operator_equal. The first test builds its own
// SQLite table, and the second reads a stored Access file.
bool operator_equal(const ChangeRow& a, const ChangeRow& b) {
  return a.line == b.line && a.item == b.item && a.cntnt == b.cntnt;
}

TEST(RunRows, OneReadGroupedByFileInRunOrder) {
  TestTempDir dir;
  // The rows are written out of order on purpose, so the expected order can come only from the
  // query's sort. "c.par" is in the table but not among the names asked for, so its row must be
  // dropped.
  write_change_table(dir.file("plan.sqlite"), {{"b.par", 3, 1, "x"},
                                               {"a.par", 2, 2, "y"},
                                               {"b.par", 1, 5, "z"},
                                               {"a.par", 2, 1, "w"},
                                               {"o'n.par", 1, 1, "q"},
                                               {"c.par", 1, 1, "unlisted"}});
  Connection connection;
  connection.set_connection_string(build_connection_string(dir.file("plan.sqlite")));
  connection.Open();
  // "none" has no rows in the table but must still get an entry, an empty one.
  const auto files = read_run_rows(connection.provider(), "plan", {"b.par", "a.par", "o'n.par", "none"});
  ASSERT_EQ(files.size(), 4u);
  const struct {
    const char* fname;
    std::vector<ChangeRow> rows;
  } expected[] = {
      {"b.par", {{1, 5, "z"}, {3, 1, "x"}}},
      {"a.par", {{2, 1, "w"}, {2, 2, "y"}}},
      {"o'n.par", {{1, 1, "q"}}},
      {"none", {}},
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(expected[i].fname);
    EXPECT_EQ(files[i].fname, expected[i].fname);
    // Stops the test on a size mismatch, before the loop below can index past the end of the
    // expected rows.
    ASSERT_EQ(files[i].rows.size(), expected[i].rows.size());
    for (std::size_t r = 0; r < files[i].rows.size(); ++r)
      EXPECT_TRUE(operator_equal(files[i].rows[r], expected[i].rows[r])) << r;
  }
  const RowSet shown = change_row_set(files[0]);
  EXPECT_EQ(shown.columns, (std::vector<std::string>{"line", "item", "cntnt"}));
  EXPECT_EQ(value_text(shown.rows.at(1).at(2)), "x");
}

TEST(RunRows, AccessTablesLikeTheQueriesPerFile) {
  // The same rows a query per file gives, NULLs as 0 and empty text.
  Connection connection;
  connection.set_connection_string(build_connection_string(test_data("params.mdb")));
  connection.Open();
  const auto files = read_run_rows(connection.provider(), "changes", {"b.txt"});
  ASSERT_EQ(files[0].rows.size(), 3u);
  EXPECT_TRUE(operator_equal(files[0].rows[0], {1, 2, "-1.5"}));
  EXPECT_TRUE(operator_equal(files[0].rows[1], {2, 0, "6"}));
  EXPECT_TRUE(operator_equal(files[0].rows[2], {3, 1, ""}));
  // One value that does not convert fails the whole read; no partial list comes back.
  EXPECT_THROW(read_run_rows(connection.provider(), "text_numbers", {"t.txt"}), ConversionError);
}

}  // namespace
}  // namespace kelvane
