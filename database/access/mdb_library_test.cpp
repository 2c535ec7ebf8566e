// libmdb is loaded when an Access file is opened: where the library is
// missing, or is some other library, opening the file is an error naming
// the database and the library, not a crash.
#include "mdb_library.h"

#include <gtest/gtest.h>

#include "database_errors.h"
#include "expect_error.h"

namespace kelvane {
namespace {

using testing::expect_throws_naming;

TEST(MdbLibrary, ALibraryThatCannotServeIsAnErrorNamingIt) {
  const struct {
    const char* soname;
    const char* why;
  } cases[] = {
      {"libkelvane-no-such-mdb.so.3", "libkelvane-no-such-mdb.so.3: cannot open shared object file"},
      {"libm.so.6", "it has no function mdb_open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.soname);
    expect_throws_naming<DatabaseError>([&] { LoadedMdbLibrary library(c.soname, "plan.mdb"); },
                                        {"cannot open database \"plan.mdb\": it is an Access file, and mdbtools' "
                                         "libmdb (", c.soname, "), which reads those, cannot be loaded: ", c.why});
  }
}

}  // namespace
}  // namespace kelvane
