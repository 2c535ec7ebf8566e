// Owning handles for SQLite connections and statements, and the opening
// that every connection needs.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

namespace kelvane {

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;

struct SqliteFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

// Opens `filename` with `flags`, hardened for statements we did not write:
// no ATTACH, defensive mode, schema code not trusted. Throws DatabaseError
// with `what_for` in the message.
SqliteDb open_sqlite(const std::string& filename, int flags, const std::string& what_for);

}  // namespace kelvane
