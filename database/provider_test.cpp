// The provider: the update run's two queries on Access and SQLite files, the
// files it refuses, and the rules that keep every statement to reading.
#include "provider.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <variant>

#include "connection_string.h"
#include "database_errors.h"
#include "expect_error.h"
#include "params_tables.h"
#include "scratch_dir.h"
#include "file_system.h"

namespace kelvane {
namespace {

using testing::expect_throws_naming;
using testing::FixtureTable;
using testing::read_bytes;
using testing::ScratchDir;
using testing::test_data;
using testing::write_bytes;

// Runs the same queries on stored Access files and on a SQLite file, and compares the results with
// fixture tables held in memory. The parameterized tests get their file from path(), which either
// names a stored file or fills a new SQLite one from those fixture tables, and open it through a
// connection string built here. The plain tests after them cover files that must be refused, the
// check of the Provider property, and how long a loaded table is reused.
std::unique_ptr<Provider> open_path(const std::string& path) {
  return Provider::open(system_files(), build_connection_string(path));
}

// A failing statement is recorded with SQLite's message, but the caller goes on.
void execute(sqlite3* db, const std::string& sql) {
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

void bind_value(sqlite3_stmt* statement, int index, const Value& value) {
  if (const auto* number = std::get_if<std::int64_t>(&value)) {
    sqlite3_bind_int64(statement, index, *number);
  } else if (const auto* real = std::get_if<double>(&value)) {
    sqlite3_bind_double(statement, index, *real);
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the value need not outlive this call.
    sqlite3_bind_text(statement, index, text->c_str(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
  }  // NULL: a fresh statement's parameters are NULL already
}

// The Access test database's tables, as a SQLite file made by the test.
// Columns without a type keep every value as it is bound.
void create_sqlite_database(const std::string& path) {
  sqlite3* db = nullptr;
  // A failed ASSERT leaves only this helper, not the test that called it; the test goes on with
  // whatever file there is.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  for (const FixtureTable& table : testing::params_tables()) {
    std::string columns;
    std::string parameters;
    for (const std::string& column : table.columns) {
      // Columns line and item give "line, item" here and "?, ?" below, so both lists have the same
      // length.
      columns += (columns.empty() ? "" : ", ") + column;
      parameters += parameters.empty() ? "?" : ", ?";
    }
    execute(db, "CREATE TABLE \"" + table.name + "\" (" + columns + ")");
    for (const auto& row : table.rows) {
      sqlite3_stmt* insert = nullptr;
      const std::string sql = "INSERT INTO \"" + table.name + "\" VALUES (" + parameters + ")";
      ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
      for (std::size_t i = 0; i < row.size(); ++i) bind_value(insert, static_cast<int>(i + 1), row[i]);
      EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
      // Each statement is finalized before the close, because sqlite3_close refuses to close a
      // connection that still has one.
      sqlite3_finalize(insert);
    }
  }
  sqlite3_close(db);
}

// What the update run's two queries find in a plan table: its file names, and
// the (line, item, cntnt) rows of each.
const char* const kPlanTables[] = {"cdypflan", "changes", "special names"};

// NULL sorts before every number, as both engines order it.
bool line_item_order(const std::vector<Value>& a, const std::vector<Value>& b) {
  // Variants compare by which alternative they hold before they compare values, so a NULL and a
  // number can be ordered without a special case.
  return std::tie(a[0], a[1]) < std::tie(b[0], b[1]);
}

// The parameter is the name of a stored Access file, or the word "sqlite" for a file made on
// demand.
class UpdateRunQueriesTest : public ::testing::TestWithParam<std::string> {
 protected:
  // Call this once per test and keep the result: a second call for "sqlite" would find the tables
  // already there, so its CREATE TABLE statements would fail and the rows would go in twice.
  std::string path() {
    if (GetParam() != "sqlite") return test_data(GetParam());
    std::string file = (temp_ / "params.sqlite").string();
    create_sqlite_database(file);
    return file;
  }
  ScratchDir temp_;
};

TEST_P(UpdateRunQueriesTest, NameQueryAndChangeRowQueryPerTable) {
  auto provider = open_path(path());
  for (const char* table_name : kPlanTables) {
    SCOPED_TRACE(table_name);
    const FixtureTable& expected = testing::params_table(table_name);
    // As the table box holds it: a name with blanks in brackets.
    const std::string table = expected.name.find(' ') == std::string::npos ? expected.name : "[" + expected.name + "]";
    // The odd blanks and the line break at the end are part of the test: the provider must accept
    // the statement with them.
    const RowSet names = provider->select(" select distinct fname from  " + table + "\r\n", {});
    EXPECT_EQ(names.columns, std::vector<std::string>{"fname"});
    std::vector<std::string> name_list;
    // std::get throws if a name is not text, so a NULL among the names fails the test.
    for (const auto& row : names.rows) name_list.push_back(std::get<std::string>(row.at(0)));
    // A "select distinct" without "order by" promises no order, so the names are sorted before the
    // comparison.
    std::sort(name_list.begin(), name_list.end());
    EXPECT_EQ(name_list, testing::plan_file_names(expected));

    for (const std::string& name : name_list) {
      SCOPED_TRACE(name);
      const auto expected_rows = testing::plan_rows_of(expected, name);
      const RowSet rows = provider->select(
          "select line, item, cntnt from " + table + " where fname = ? order by line, item\r\n", {name});
      EXPECT_EQ(rows.columns, (std::vector<std::string>{"line", "item", "cntnt"}));
      // Equal neighbours pass this check, so it demands the order by line and item but says
      // nothing about ties.
      EXPECT_TRUE(std::is_sorted(rows.rows.begin(), rows.rows.end(), line_item_order));
      // Rows equal in line and item come in the database's order.
      auto sorted = rows.rows;
      // Sorting both sides by the whole row, cntnt included, removes the order of ties, while a
      // missing, extra or doubled row still shows.
      std::sort(sorted.begin(), sorted.end());
      auto expected_sorted = expected_rows;
      std::sort(expected_sorted.begin(), expected_sorted.end());
      EXPECT_EQ(sorted, expected_sorted);
    }
  }
}

TEST_P(UpdateRunQueriesTest, ValuesNeverBecomeSql) {
  auto provider = open_path(path());
  // Pasted into the statement, the first name would make the condition true for every row, and the
  // second would close the string early and comment out the rest. Bound as parameters they are
  // plain names that no row has.
  for (const std::string name : {"x' or '1'='1", "para1.txt' --", "\"", "%"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(provider->select("select line from cdypflan where fname = ?", {name}).rows.empty());
  }
}

// Every statement that would change something, reach outside the database
// or run a second statement is refused, and nothing changes.
TEST_P(UpdateRunQueriesTest, OnlyOneSelectEverRuns) {
  // Kept in a variable because the file is read again at the end and must be the same one.
  const std::string file = path();
  const std::string bytes_before = read_bytes(file);
  const std::string outside = (temp_ / "outside.db").string();
  auto provider = open_path(file);
  // The list mixes plain writes with less obvious forms: a second statement after a valid select,
  // a delete behind a "with" clause that a check of the first word would miss, and texts that hold
  // no statement at all.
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
  // Semicolons, blanks and a comment after the select do not count as a second statement. The five
  // rows also show that none of the deletes above took effect.
  EXPECT_EQ(provider->select("select * from cdypflan;  \r\n; -- end\r\n", {}).rows.size(), 5u);
  EXPECT_EQ(provider->read_table("cdypflan").rows.size(), 5u);
  EXPECT_FALSE(std::filesystem::exists(outside));
  // The provider is closed before the bytes are compared, so anything written on closing would
  // show too.
  provider.reset();
  EXPECT_EQ(read_bytes(file), bytes_before);
}

TEST_P(UpdateRunQueriesTest, MissingTablesAndColumnsAreNamed) {
  const std::string file = path();
  auto provider = open_path(file);
  // In the second case the missing brackets make "names" an alias, so the table looked for is
  // "special". The third table exists but lacks one of the columns asked for.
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
    // The number of bound values has to fit the statement, so only the one with a "?" gets a
    // value.
    const std::vector<std::string> parameters =
        c.sql.find('?') == std::string::npos ? std::vector<std::string>{} : std::vector<std::string>{"a"};
    expect_throws_naming<DatabaseError>([&] { provider->select(c.sql, parameters); }, {c.message});
  }
  EXPECT_THROW(provider->read_table("nope"), DatabaseError);
}

INSTANTIATE_TEST_SUITE_P(AccessAndSqlite, UpdateRunQueriesTest,
                         ::testing::Values("params.mdb", "params.accdb", "sqlite"),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "params.mdb" becomes "params_mdb".
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

TEST(ProviderTest, RefusesWhatIsNotADatabaseNamingThePath) {
  const ScratchDir temp;
  const auto file = [&temp](const char* name) { return (temp / name).string(); };
  const auto written = [&](const char* name, std::string_view bytes) {
    write_bytes(temp / name, bytes);
    return file(name);
  };
  const std::string sqlite_cut = file("cut.sqlite");
  create_sqlite_database(sqlite_cut);
  // The first 1000 bytes keep SQLite's 100-byte header, so the file still looks like a database,
  // but its tables are cut off.
  std::filesystem::resize_file(sqlite_cut, 1000);
  // The empty name yields the path of the scratch directory itself, so opening a directory is
  // covered as well as a missing and an empty file.
  const std::string cases[] = {
      file("missing.mdb"),
      file(""),
      written("empty.mdb", ""),
      written("text.mdb", "fname;line;item;cntnt\r\n"),
      test_data("truncated.mdb"),
      test_data("not_a_database.mdb"),
      sqlite_cut,
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    expect_throws_naming<DatabaseError>([&] { open_path(path); }, {"\"" + path + "\""});
  }
}

TEST(ProviderTest, ChecksTheConnectionStringsProvider) {
  const std::string path = test_data("params.mdb");
  // The blanks after the path must be dropped, or the file would not be found under its name.
  EXPECT_NO_THROW(Provider::open(system_files(), "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + path + "   "));
  expect_throws_naming<DatabaseError>([&] { Provider::open(system_files(), "Provider=SQLOLEDB;Data Source=" + path); },
                                      {"\"SQLOLEDB\""});
  EXPECT_THROW(Provider::open(system_files(), "Data Source=" + path), DatabaseError);
}

// A table read once serves every later statement, even when the file changes
// under it; after drop_loaded_tables() the file is read again.
TEST(ProviderTest, LoadedTablesServeUntilDropped) {
  const ScratchDir temp;
  const std::string copy = (temp / "copy.mdb").string();
  std::filesystem::copy_file(test_data("params.mdb"), copy);
  auto provider = open_path(copy);
  const std::string query = "select line from big where fname = ?";
  EXPECT_EQ(provider->select(query, {"f123.txt"}).rows.size(), 40u);
  // The new content has the old length, so the file's size does not give the change away.
  write_bytes(copy, std::string(std::filesystem::file_size(test_data("params.mdb")), '\0'));
  // Asking for another name shows that the table itself is kept, not just the result of the first
  // query.
  EXPECT_EQ(provider->select(query, {"f499.txt"}).rows.size(), 40u);
  provider->drop_loaded_tables();
  // Now the file has to be read again, and its zeros are no Access database.
  EXPECT_THROW(provider->select(query, {"f123.txt"}), DatabaseError);
}

}  // namespace
}  // namespace kelvane
