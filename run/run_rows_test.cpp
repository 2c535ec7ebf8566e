// Reading a run's rows once: grouped by file in the name list's order, each
// file's rows by line and item.
#include "run_rows.h"

#include <gtest/gtest.h>

#include "connection_string.h"
#include "database_errors.h"
#include "dataset.h"
#include "run_test_kit.h"
#include "file_bytes.h"
#include "fname_length.h"
#include "params_tables.h"
#include "scratch_dir.h"
#include "update_run.h"
#include "file_system.h"

namespace kelvane {
namespace {

bool operator_equal(const ChangeRow& a, const ChangeRow& b) {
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
  Connection connection{system_files()};
  connection.set_connection_string(build_connection_string(dir.file("plan.sqlite")));
  connection.Open();
  const RunRows run = read_run_rows(connection.provider(), "plan");
  const std::vector<FileRows>& files = run.files;
  ASSERT_EQ(files.size(), 4u);
  ASSERT_EQ(run.names.rows.size(), 4u);
  EXPECT_EQ(value_text(run.names.rows[3][0]), "c.par");
  const struct {
    const char* fname;
    std::vector<ChangeRow> rows;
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
  Connection connection{system_files()};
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

// A CSV table is named after its file, and any file name may be a table
// name: SQL keywords, brackets, semicolons. Every query of a run takes it
// as a name.
TEST(RunRows, AnyTableNameIsAName) {
  const struct {
    const char* file;
    const char* typed;  // as the table box holds it
  } cases[] = {
      {"case.csv", "case"},
      {"order.csv", "order"},
      {"select.csv", "Select"},
      {"we[ir]d;drop.csv", "[we[ir]d;drop]"},
      {"we[ir]d;drop.csv", "we[ir]d;drop"},
      {"x\" or 1=1 --.csv", "[x\" or 1=1 --]"},
      {"run 1.csv", " run 1 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    testing::ScratchDir dir;
    Connection connection{system_files()};
    connection.set_connection_string(
        build_connection_string(dir.write(c.file, "fname,line,item,cntnt\na.par,1,1,2\n")));
    connection.Open();
    const RunRows run = read_run_rows(connection.provider(), c.typed);
    ASSERT_EQ(run.files.size(), 1u);
    EXPECT_EQ(run.files[0].fname, "a.par");
    EXPECT_EQ(connection.provider().select(file_name_query(c.typed), {}).rows.size(), 1u);
  }
}

// A NUL byte would cut a name short where it becomes a C string: the row
// "p.par<NUL>evil" must not change p.par.
TEST(RunRows, NulBytesAreRefusedNamingTheRow) {
  const struct {
    const char* name;
    const char* second_row;
    const char* message;
  } cases[] = {
      {"in a name", "cast(x'702E70617200657669' as text), 1, 1, '9'",
       "table \"plan\" row 2: fname holds a NUL byte (after \"p.par\"); a change table holds text without NUL bytes"},
      {"in a text", "'p.par', 1, 1, cast(x'390037' as text)", "table \"plan\" row 2: cntnt holds a NUL byte (after \"9\")"},
      // The rows are grouped as they come: a NUL byte after a line that is
      // no number is still what the table is refused for, as a whole read says.
      {"after a bad row", "'p.par', 'x', 1, '9'), ('p.par', 1, 1, cast(x'390037' as text)",
       "table \"plan\" row 3: cntnt holds a NUL byte (after \"9\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    const std::string path = dir.file("plan.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string sql = "create table plan (fname text, line integer, item integer, cntnt text);"
                            "insert into plan values ('a.par', 1, 1, '2');"
                            "insert into plan values (" + std::string(c.second_row) + ");";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    Connection connection{system_files()};
    connection.set_connection_string(build_connection_string(path));
    connection.Open();
    try {
      read_run_rows(connection.provider(), "plan");
      ADD_FAILURE() << "read";
    } catch (const DatabaseError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// A name no file can have is refused as the table is read, in SQLite and
// CSV alike, the message naming the row and showing the name shortened.
TEST(RunRows, NamesNoFileCanHaveAreRefusedAsTheTableIsRead) {
  testing::ScratchDir dir;
  const std::string part(kLongestName, 'p');
  std::string longest_path;  // 15 folders and a name, each of the longest
  for (int folder = 0; folder < 15; ++folder) longest_path += part + "/";
  longest_path += part;
  ASSERT_EQ(longest_path.size(), kLongestPath);
  const struct {
    const char* name;
    std::string fname;
    std::string said;  // empty: read
  } cases[] = {
      {"the longest path", longest_path, ""},
      {"the longest part", "sub\\" + part, ""},
      {"a path too long", "y" + longest_path, "is 4096 bytes long, longer than the 4095 a path may have"},
      {"a part too long", "sub/" + part + "q/x.par", "has a part of 256 bytes, longer than the 255 a name in a folder may have"},
      {"a part too long after \\", "sub\\" + part + "q", "has a part of 256 bytes"},
      {"a megabyte", std::string(1 << 20, 'm'), "...(1048576 bytes)..."},
  };
  for (const auto& c : cases) {
    for (const bool csv : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (csv ? " in CSV" : " in SQLite"));
      const std::string database = dir.file(csv ? "plan.csv" : "plan.sqlite");
      std::filesystem::remove(database);
      if (csv)
        testing::write_bytes(database, "fname,line,item,cntnt\nok.par,1,1,2\n" + c.fname + ",1,1,2\n");
      else
        write_change_table(database, {{"ok.par", 1, 1, "2"}, {c.fname, 1, 1, "2"}});
      Connection connection{system_files()};
      connection.set_connection_string(build_connection_string(database));
      connection.Open();
      try {
        const RunRows run = read_run_rows(connection.provider(), "plan");
        EXPECT_EQ(c.said, "") << "read";
        EXPECT_EQ(run.files.size(), 2U);
      } catch (const DatabaseError& error) {
        const std::string message = error.what();
        EXPECT_NE(c.said, "") << message;
        EXPECT_EQ(message.rfind("table \"plan\" row 2: fname \"", 0), 0U) << message.substr(0, 200);
        EXPECT_NE(message.find(c.said), std::string::npos) << message.substr(0, 300);
        EXPECT_LT(message.size(), 400U);
      }
    }
  }
}

}  // namespace
}  // namespace kelvane
