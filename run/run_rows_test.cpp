// Reading a run's rows once: grouped by file in the name list's order, each
// file's rows by line and item.
#include "run_rows.h"

#include <gtest/gtest.h>

#include "connection_string.h"
#include "database_errors.h"
#include "dataset.h"
#include "run_test_kit.h"
#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

bool operator_equal(const FileRow& a, const FileRow& b) {
  return a.line == b.line && a.item == b.item && a.cntnt == b.cntnt;
}

TEST(RunRows, OneReadGroupedByFileInOrderOfFirstRow) {
  testing::ScratchDir dir;
  write_change_table(dir.file("plan.sqlite"), {{"b.par", 3, 1, "x"},
                                               {"a.par", 2, 2, "y"},
                                               {"b.par", 1, 5, "z"},
                                               {"a.par", 2, 1, "w"},
                                               {"o'n.par", 1, 1, "q"},
                                               {"c.par", 1, 1, "unlisted"},
                                               {"b.par", 1, 5, "z2"}});
  Connection connection;
  connection.set_connection_string(build_connection_string(dir.file("plan.sqlite")));
  connection.Open();
  const RunRows run = read_run_rows(connection.provider(), "plan");
  const std::vector<FileRows>& files = run.files;
  ASSERT_EQ(files.size(), 4u);
  ASSERT_EQ(run.names.rows.size(), 4u);
  EXPECT_EQ(value_text(run.names.rows[3][0]), "c.par");
  const struct {
    const char* fname;
    std::vector<FileRow> rows;
  } expected[] = {
      {"b.par", {{1, 5, "z"}, {1, 5, "z2"}, {3, 1, "x"}}},  // alike rows in table order
      {"a.par", {{2, 1, "w"}, {2, 2, "y"}}},
      {"o'n.par", {{1, 1, "q"}}},
      {"c.par", {{1, 1, "unlisted"}}},
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(expected[i].fname);
    EXPECT_EQ(files[i].fname, expected[i].fname);
    ASSERT_EQ(files[i].rows.size(), expected[i].rows.size());
    for (std::size_t r = 0; r < files[i].rows.size(); ++r)
      EXPECT_TRUE(operator_equal(files[i].rows[r], expected[i].rows[r])) << r;
  }
  const RowSet shown = change_row_set(files[0]);
  EXPECT_EQ(shown.columns, (std::vector<std::string>{"line", "item", "cntnt"}));
  EXPECT_EQ(value_text(shown.rows.at(2).at(2)), "x");
}

TEST(RunRows, AccessTablesLikeTheQueriesPerFile) {
  // The same rows a query per file gives, NULLs as 0 and empty text.
  Connection connection;
  connection.set_connection_string(build_connection_string(testing::test_data("params.mdb")));
  connection.Open();
  const RunRows run = read_run_rows(connection.provider(), "changes");
  ASSERT_EQ(run.files.size(), 2u);
  const FileRows& b = run.files[1];
  EXPECT_EQ(b.fname, "b.txt");
  ASSERT_EQ(b.rows.size(), 3u);
  EXPECT_TRUE(operator_equal(b.rows[0], {1, 2, "-1.5"}));
  EXPECT_TRUE(operator_equal(b.rows[1], {2, 0, "6"}));
  EXPECT_TRUE(operator_equal(b.rows[2], {3, 1, ""}));
  // The duplicate rows of a.txt keep the table's order; a NULL line is 0.
  EXPECT_TRUE(operator_equal(run.files[0].rows[0], {0, 2, "5"}));
  EXPECT_TRUE(operator_equal(run.files[0].rows[1], {1, 1, "1"}));
  EXPECT_TRUE(operator_equal(run.files[0].rows[2], {1, 1, "2"}));
  EXPECT_THROW(read_run_rows(connection.provider(), "text_numbers"), ConversionError);
}

}  // namespace
}  // namespace kelvane
