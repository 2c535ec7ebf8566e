// The table list a provider offers: the user's tables, as stored, in the
// order the database keeps them, without the database's own tables.
#include "provider.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "connection_string.h"
#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"
#include "file_system.h"

namespace kelvane {
namespace {

using Names = std::vector<std::string>;

Names table_names_of(const std::string& path) {
  return Provider::open(system_files(), build_connection_string(path))->table_names();
}

TEST(TableNames, AccessFilesListTheirUserTablesInCatalogOrder) {
  const Names expected = {"cdypflan", "changes",       "empty_changes", "no_item_col", "text_numbers",
                          "odd_types", "special names", "null_fname",    "big"};
  for (const char* file : {"params.mdb", "params.accdb"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(table_names_of(testing::test_data(file)), expected);
  }
}

TEST(TableNames, SqliteFilesListTablesAndViewsButNotSqlitesOwn) {
  testing::ScratchDir dir;
  const std::string path = dir.file("plan.sqlite");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // AUTOINCREMENT makes SQLite add its own sqlite_sequence table.
  const char* sql = R"(
    CREATE TABLE "My Plan" (id INTEGER PRIMARY KEY AUTOINCREMENT, fname TEXT, line INTEGER, item INTEGER, cntnt TEXT);
    CREATE INDEX plan_by_name ON "My Plan" (fname);
    CREATE VIEW crop_only AS SELECT * FROM "My Plan" WHERE fname = 'crop.par';
    CREATE TABLE Annex_1 (x TEXT);
  )";
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  EXPECT_EQ(table_names_of(path), (Names{"My Plan", "crop_only", "Annex_1"}));
}

}  // namespace
}  // namespace kelvane
