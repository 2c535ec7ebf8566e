// The provider: the update run's two queries on Access and SQLite files, the
// files it refuses, and the rules that keep every statement to reading.
#include "provider.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "connection_string.h"
#include "database_errors.h"
#include "test_temp_dir.h"

namespace kelvane {
namespace {

std::unique_ptr<Provider> open_path(const std::string& path) {
  return Provider::open(build_connection_string(path));
}

// The tables the update run reads, as a SQLite file made by the test.
void create_sqlite_database(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const char* sql = R"(
    CREATE TABLE cdypflan (id INTEGER PRIMARY KEY, fname TEXT, line INTEGER, item INTEGER, cntnt TEXT, remark TEXT);
    INSERT INTO cdypflan VALUES (1, 'para1.txt', 2, 1, '7.5', NULL), (2, 'para1.txt', 1, 2, '-3', 'neg'),
      (3, 'para1.txt', 2, 3, '100', NULL), (4, 'sub/para2.txt', 3, 1, '0.25', 'subdir'),
      (5, 'para3.txt', 1, 1, '42', 'answer');
    CREATE TABLE changes (id INTEGER PRIMARY KEY, fname TEXT, line INTEGER, item INTEGER, cntnt TEXT, remark TEXT);
    INSERT INTO changes VALUES (1, 'a.txt', 1, 1, '1', 'first'), (2, 'a.txt', 1, 1, '2', 'dup'),
      (3, 'a.txt', NULL, 2, '5', 'noline'), (4, 'b.txt', 2, NULL, '6', 'noitem'),
      (5, 'b.txt', 3, 1, NULL, 'nocntnt'), (6, 'b.txt', 1, 2, '-1.5', NULL);
    CREATE TABLE "special names" (fname TEXT, line INTEGER, item INTEGER, cntnt TEXT);
    INSERT INTO "special names" VALUES ('o''brien.txt', 1, 1, '1'), ('quote"d.txt', 2, 1, '2'),
      ('Pflanzen_äöü.txt', 3, 2, 'π≈3.14'), ('semi;colon.txt', 4, 1, '4');
    CREATE TABLE no_item_col (fname TEXT, line INTEGER, cntnt TEXT);
    INSERT INTO no_item_col VALUES ('para1.txt', 1, '5'), ('para2.txt', 2, '6');
  )";
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

using ChangeRows = std::vector<std::vector<Value>>;
const Value kNull{};
Value I(std::int64_t number) { return number; }
Value T(std::string text) { return text; }

struct TableQueries {
  std::string table;  // as the table box holds it
  std::map<std::string, ChangeRows> rows_by_name;
};

const std::vector<TableQueries>& update_run_tables() {
  static const std::vector<TableQueries> tables = {
      {"cdypflan",
       {{"para1.txt", {{I(1), I(2), T("-3")}, {I(2), I(1), T("7.5")}, {I(2), I(3), T("100")}}},
        {"sub/para2.txt", {{I(3), I(1), T("0.25")}}},
        {"para3.txt", {{I(1), I(1), T("42")}}}}},
      {"changes",
       {{"a.txt", {{kNull, I(2), T("5")}, {I(1), I(1), T("1")}, {I(1), I(1), T("2")}}},
        {"b.txt", {{I(1), I(2), T("-1.5")}, {I(2), kNull, T("6")}, {I(3), I(1), kNull}}}}},
      {"[special names]",
       {{"o'brien.txt", {{I(1), I(1), T("1")}}},
        {"quote\"d.txt", {{I(2), I(1), T("2")}}},
        {"Pflanzen_\u00e4\u00f6\u00fc.txt", {{I(3), I(2), T("\u03c0\u22483.14")}}},
        {"semi;colon.txt", {{I(4), I(1), T("4")}}}}},
  };
  return tables;
}

// NULL sorts before every number, as both engines order it.
bool line_item_order(const std::vector<Value>& a, const std::vector<Value>& b) {
  return std::tie(a[0], a[1]) < std::tie(b[0], b[1]);
}

class UpdateRunQueriesTest : public testing::TestWithParam<std::string> {
 protected:
  std::string path() {
    if (GetParam() != "sqlite") return test_data(GetParam());
    const std::string file = temp_.file("params.sqlite");
    create_sqlite_database(file);
    return file;
  }
  TestTempDir temp_;
};

TEST_P(UpdateRunQueriesTest, NameQueryAndChangeRowQueryPerTable) {
  auto provider = open_path(path());
  for (const TableQueries& expected : update_run_tables()) {
    SCOPED_TRACE(expected.table);
    const RowSet names = provider->select(" select distinct fname from  " + expected.table + "\r\n", {});
    EXPECT_EQ(names.columns, std::vector<std::string>{"fname"});
    std::vector<std::string> name_list;
    for (const auto& row : names.rows) name_list.push_back(std::get<std::string>(row.at(0)));
    std::sort(name_list.begin(), name_list.end());
    std::vector<std::string> expected_names;
    for (const auto& [name, rows] : expected.rows_by_name) expected_names.push_back(name);
    EXPECT_EQ(name_list, expected_names);

    for (const auto& [name, expected_rows] : expected.rows_by_name) {
      SCOPED_TRACE(name);
      const RowSet rows = provider->select(
          "select line, item, cntnt from " + expected.table + " where fname = ? order by line, item\r\n", {name});
      EXPECT_EQ(rows.columns, (std::vector<std::string>{"line", "item", "cntnt"}));
      EXPECT_TRUE(std::is_sorted(rows.rows.begin(), rows.rows.end(), line_item_order));
      // Rows equal in line and item come in the database's order.
      auto sorted = rows.rows;
      std::sort(sorted.begin(), sorted.end());
      auto expected_sorted = expected_rows;
      std::sort(expected_sorted.begin(), expected_sorted.end());
      EXPECT_EQ(sorted, expected_sorted);
    }
  }
}

TEST_P(UpdateRunQueriesTest, ValuesNeverBecomeSql) {
  auto provider = open_path(path());
  for (const std::string name : {"x' or '1'='1", "para1.txt' --", "\"", "%"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(provider->select("select line from cdypflan where fname = ?", {name}).rows.empty());
  }
}

// Every statement that would change something, reach outside the database
// or run a second statement is refused, and nothing changes.
TEST_P(UpdateRunQueriesTest, OnlyOneSelectEverRuns) {
  const std::string file = path();
  const std::string bytes_before = file_bytes(file);
  const std::string outside = temp_.file("outside.db");
  auto provider = open_path(file);
  const std::string refused[] = {
      "select 1; select 2",
      "select fname from cdypflan;\r\ndelete from cdypflan",
      "insert into cdypflan (fname) values ('x')",
      "update cdypflan set line = 0",
      "delete from cdypflan",
      "drop table cdypflan",
      "create table t (a)",
      "attach database '" + outside + "' as outside",
      "vacuum into '" + outside + "'",
      "pragma user_version = 5",
      "pragma writable_schema = 1",
      "begin",
      "with x as (select 1) delete from cdypflan",
      "",
      "-- nothing but a comment",
  };
  for (const std::string& sql : refused) {
    SCOPED_TRACE(sql);
    EXPECT_THROW(provider->select(sql, {}), DatabaseError);
  }
  EXPECT_EQ(provider->select("select * from cdypflan;  \r\n; -- end\r\n", {}).rows.size(), 5u);
  EXPECT_EQ(provider->read_table("cdypflan").rows.size(), 5u);
  EXPECT_FALSE(std::filesystem::exists(outside));
  provider.reset();
  EXPECT_EQ(file_bytes(file), bytes_before);
}

TEST_P(UpdateRunQueriesTest, MissingTablesAndColumnsAreNamed) {
  const std::string file = path();
  auto provider = open_path(file);
  const struct {
    std::string sql;
    std::string message;
  } cases[] = {
      {" select distinct fname from  Edit6\r\n", "table \"Edit6\" not found in \"" + file + "\""},
      {" select distinct fname from  special names\r\n", "table \"special\" not found"},
      {"select line, item, cntnt from no_item_col where fname = ?", "column \"item\" not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    try {
      provider->select(c.sql, c.sql.find('?') == std::string::npos ? std::vector<std::string>{}
                                                                   : std::vector<std::string>{"a"});
      ADD_FAILURE() << "no error";
    } catch (const DatabaseError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  EXPECT_THROW(provider->read_table("nope"), DatabaseError);
}

INSTANTIATE_TEST_SUITE_P(AccessAndSqlite, UpdateRunQueriesTest,
                         testing::Values("params.mdb", "params.accdb", "sqlite"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

TEST(ProviderTest, RefusesWhatIsNotADatabaseNamingThePath) {
  TestTempDir temp;
  const std::string sqlite_cut = temp.file("cut.sqlite");
  create_sqlite_database(sqlite_cut);
  std::filesystem::resize_file(sqlite_cut, 1000);
  const std::string cases[] = {
      temp.file("missing.mdb"),
      temp.file(""),
      temp.write("empty.mdb", ""),
      temp.write("text.mdb", "fname;line;item;cntnt\r\n"),
      test_data("truncated.mdb"),
      test_data("not_a_database.mdb"),
      sqlite_cut,
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    try {
      open_path(path);
      ADD_FAILURE() << "opened";
    } catch (const DatabaseError& error) {
      EXPECT_NE(std::string(error.what()).find("\"" + path + "\""), std::string::npos) << error.what();
    }
  }
}

TEST(ProviderTest, ChecksTheConnectionStringsProvider) {
  const std::string path = test_data("params.mdb");
  EXPECT_NO_THROW(Provider::open("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + path + "   "));
  try {
    Provider::open("Provider=SQLOLEDB;Data Source=" + path);
    ADD_FAILURE() << "opened";
  } catch (const DatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("\"SQLOLEDB\""), std::string::npos) << error.what();
  }
  EXPECT_THROW(Provider::open("Data Source=" + path), DatabaseError);
}

// A table read once serves every later statement, even when the file changes
// under it; after drop_loaded_tables() the file is read again.
TEST(ProviderTest, LoadedTablesServeUntilDropped) {
  TestTempDir temp;
  const std::string copy = temp.file("copy.mdb");
  std::filesystem::copy_file(test_data("params.mdb"), copy);
  auto provider = open_path(copy);
  const std::string query = "select line from big where fname = ?";
  EXPECT_EQ(provider->select(query, {"f123.txt"}).rows.size(), 40u);
  temp.write("copy.mdb", std::string(std::filesystem::file_size(test_data("params.mdb")), '\0'));
  EXPECT_EQ(provider->select(query, {"f499.txt"}).rows.size(), 40u);
  provider->drop_loaded_tables();
  EXPECT_THROW(provider->select(query, {"f123.txt"}), DatabaseError);
}

}  // namespace
}  // namespace kelvane
