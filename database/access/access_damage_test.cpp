// Access files a run cannot use, each named with its cause: a database
// password, encryption, a table whose definition counts rows that cannot be
// read. The fixtures are damaged copies of the test databases
// (tests/data/make_damaged_access.py).
#include "access_header.h"

#include <gtest/gtest.h>

#include "connection_string.h"
#include "database_errors.h"
#include "database_file_kind.h"
#include "expect_error.h"
#include "params_tables.h"
#include "provider.h"
#include "file_system.h"

namespace kelvane {
namespace {

using testing::expect_throws_naming;
using testing::test_data;

TEST(AccessDamage, ProtectedFilesNameTheirCause) {
  const struct {
    const char* file;
    const char* cause;
  } cases[] = {
      {"password.mdb", "the file is protected by a database password; remove it in Access"},
      {"encrypted.accdb", "the file is encrypted, and libmdb cannot read an encrypted file; remove it in Access"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = test_data(c.file);
    expect_throws_naming<DatabaseError>([&] { Provider::open(system_files(), build_connection_string(path)); },
                                        {"cannot open database \"" + path + "\": " + c.cause});
  }
}

TEST(AccessDamage, UnprotectedFilesPassTheHeaderCheck) {
  for (const char* file : {"params.mdb", "params.accdb", "empty_rows.mdb"}) {
    SCOPED_TRACE(file);
    const std::string path = test_data(file);
    EXPECT_NO_THROW(refuse_protected_access_file(system_files(), path, read_database_head(system_files(), path).bytes));
  }
  // A header cut short tells nothing, and is left to the other checks.
  const AccessProtection nothing = access_protection("Standard Jet DB");
  EXPECT_FALSE(nothing.password || nothing.encrypted);
}

TEST(AccessDamage, TableCountingRowsThatCannotBeReadIsAnError) {
  const std::string path = test_data("empty_rows.mdb");
  auto provider = Provider::open(system_files(), build_connection_string(path));
  const std::string message = "table \"cdypflan\" in \"" + path +
                              "\" cannot be read: its definition counts 5 rows, but none can be read: the file is "
                              "damaged";
  expect_throws_naming<DatabaseError>([&] { provider->read_table("cdypflan"); }, {message});
  expect_throws_naming<DatabaseError>([&] { provider->select("select fname from cdypflan", {}); }, {message});
  // The other tables are whole.
  EXPECT_EQ(provider->read_table("changes").rows.size(), 6u);
}

}  // namespace
}  // namespace kelvane
