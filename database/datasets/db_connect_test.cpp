// "db connect": which path it takes, and what stays open when it fails.
#include "db_connect.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "connection_string.h"
#include "database_errors.h"
#include "params_tables.h"
#include "scratch_dir.h"
#include "file_system.h"

namespace kelvane {
namespace {

using testing::test_data;

// Holds what db_connect takes by reference, so the path and string from one connect carry over to
// the next. The connection is declared before the table because the table keeps a reference to it.
struct Window {
  std::string db_name = "?";
  std::string con_string;
  Connection access_con{system_files()};
  Table table1{access_con, "cdypflan"};

  void connect(const std::string& box) { db_connect(db_name, box, con_string, access_con, table1); }
};

TEST(DbConnectTest, TakesTheBoxWhileNoPathIsChosenThenKeepsIt) {
  const std::string good = test_data("params.mdb");
  Window window;
  EXPECT_THROW(window.connect("?"), DatabaseError);
  EXPECT_EQ(window.db_name, "?") << "the box's \"?\" leaves the path unchosen";
  // The string is built before the open is tried, so it is set even though connect threw.
  EXPECT_EQ(window.con_string, build_connection_string("?"));

  window.connect(good);
  EXPECT_EQ(window.db_name, good);
  EXPECT_EQ(window.con_string, build_connection_string(good));
  EXPECT_TRUE(window.access_con.Connected());
  EXPECT_EQ(window.table1.row_count(), 5u);

  window.access_con.Close();
  // The box names a missing file, so this call would throw if the box were read; returning
  // normally is part of the check.
  window.connect(test_data("missing.mdb"));
  EXPECT_EQ(window.db_name, good) << "a chosen path is never replaced by the box";
}

// Only "?" counts as unchosen. Empty text is taken as a path like any other and then blocks later
// boxes too.
TEST(DbConnectTest, AFailedPathStaysChosen) {
  for (const std::string& first_box : {std::string(""), test_data("missing.mdb")}) {
    SCOPED_TRACE(first_box);
    Window window;
    EXPECT_THROW(window.connect(first_box), DatabaseError);
    EXPECT_FALSE(window.access_con.Connected());
    // The connection throws before the table's Open is reached.
    EXPECT_FALSE(window.table1.Active());
    // The box is good this time, but the path kept from the first attempt is opened again and
    // fails again.
    EXPECT_THROW(window.connect(test_data("params.mdb")), DatabaseError);
    EXPECT_EQ(window.db_name, first_box);
  }
}

TEST(DbConnectTest, APresetPathIgnoresTheBox) {
  Window window;
  window.db_name = test_data("params.accdb");
  window.connect("?");
  EXPECT_EQ(window.db_name, test_data("params.accdb"));
  EXPECT_TRUE(window.table1.Active());
}

// The safe form of the connection string carries any file name through.
TEST(DbConnectTest, OpensFilesWhoseNamesMeanSomethingInTheString) {
  const testing::ScratchDir temp;
  // Read bare, a semicolon would end the value in a connection string, and the last name would
  // then add a Mode setting of its own.
  for (const std::string name : {"with blank.mdb", "semi;colon.accdb", "say \"hi\";Mode=Write.mdb"}) {
    SCOPED_TRACE(name);
    const std::string path = (temp / name).string();
    std::filesystem::copy_file(test_data("params.mdb"), path);
    Window window;
    window.connect(path);
    EXPECT_EQ(window.table1.row_count(), 5u);
  }
}

TEST(DbConnectTest, AMissingTableLeavesTheConnectionOpen) {
  Window window;
  window.table1.set_table_name("nope");
  try {
    window.connect(test_data("params.mdb"));
    ADD_FAILURE() << "connected";
  } catch (const DatabaseError& error) {
    // The whole message is compared, including the list of tables in name order, so adding a table
    // to the test database means changing this text.
    EXPECT_EQ(std::string(error.what()), "table \"nope\" not found in \"" + test_data("params.mdb") +
                                             "\"; its tables are \"big\", \"cdypflan\", \"changes\", "
                                             "\"empty_changes\", \"no_item_col\", \"null_fname\", \"odd_types\", "
                                             "\"special names\", \"text_numbers\"");
  }
  // The connection was opened before the table was asked for, and nothing closes it when the table
  // throws.
  EXPECT_TRUE(window.access_con.Connected());
  EXPECT_FALSE(window.table1.Active());
}

}  // namespace
}  // namespace kelvane
