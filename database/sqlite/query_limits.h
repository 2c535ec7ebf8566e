// Bounds on what one query from a database file may cost: a hostile file can
// hold a view that recurses forever or builds a value of gigabytes.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvane {

struct QueryLimits {
  // SQLite's heap (all connections together, the loaded Access tables
  // included), and separately the rows one query hands back.
  std::int64_t memory_bytes;
  // How long one query may run.
  std::chrono::milliseconds time;
  // How long a query waits for another program's lock on a SQLite file.
  std::chrono::milliseconds lock_wait = std::chrono::seconds(5);
};

inline constexpr QueryLimits kDefaultQueryLimits{std::int64_t{512} << 20, std::chrono::seconds(30)};

const QueryLimits& query_limits();
// Replaces the limits for every later query, and SQLite's heap limit at once.
void set_query_limits(const QueryLimits& limits);
// Hands the memory limit to SQLite; called whenever a connection opens.
void apply_sqlite_heap_limit();

// While it lives, statements on `db` are interrupted (SQLITE_INTERRUPT) once
// the time limit has passed since it was made.
class QueryDeadline {
 public:
  explicit QueryDeadline(sqlite3* db);
  ~QueryDeadline();
  QueryDeadline(const QueryDeadline&) = delete;
  QueryDeadline& operator=(const QueryDeadline&) = delete;

  bool passed() const { return passed_; }

 private:
  static int check(void* self);

  sqlite3* db_;
  std::chrono::steady_clock::time_point end_;
  bool passed_ = false;
};

// The messages for a query over a limit, naming the query by its text (which
// names the table) and the database.
std::string over_memory_message(std::string_view sql, std::string_view database_label);
std::string over_time_message(std::string_view sql, std::string_view database_label);

}  // namespace kelvane
