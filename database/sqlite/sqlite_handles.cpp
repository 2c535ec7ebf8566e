// Opening and hardening SQLite connections.
#include "sqlite_handles.h"

#include "database_errors.h"
#include "query_limits.h"

namespace kelvane {

SqliteDb open_sqlite(const std::string& filename, int flags, const std::string& what_for) {
  apply_sqlite_heap_limit();
  sqlite3* raw = nullptr;
  // A connection is only ever used by the thread that opened it.
  const int rc = sqlite3_open_v2(filename.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  SqliteDb db(raw);
  if (rc != SQLITE_OK) {
    const std::string reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    throw DatabaseError("cannot open " + what_for + ": " + reason);
  }
  sqlite3_extended_result_codes(db.get(), 1);
  // Another program may be writing the file for a moment: wait for it.
  sqlite3_busy_timeout(db.get(), static_cast<int>(query_limits().lock_wait.count()));
  sqlite3_limit(db.get(), SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  return db;
}

}  // namespace kelvane
