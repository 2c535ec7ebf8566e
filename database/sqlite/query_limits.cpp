// The memory and time limits of queries.
#include "query_limits.h"

namespace kelvane {
namespace {

// SQLite calls the progress handler after this many virtual machine steps:
// often enough to stop within milliseconds, rarely enough to cost nothing.
constexpr int kStepsBetweenChecks = 1000;
constexpr std::size_t kShownQueryLength = 100;

// The one copy of the limits in force, set to the defaults at the first call. The reference is
// writable so that set_query_limits can replace them.
QueryLimits& current_limits() {
  static QueryLimits limits = kDefaultQueryLimits;
  return limits;
}

// The query on one line, blanks folded, long ones cut.
std::string shown_query(std::string_view sql) {
  std::string shown;
  for (char c : sql) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    if (!blank) {
      shown += c;
    } else if (!shown.empty() && shown.back() != ' ') {
      // A run of blanks adds one space, and leading blanks add none: "select a\r\n  from t" shows
      // as "select a from t".
      shown += ' ';
    }
  }
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  // A folded query of 130 bytes shows its first 100 and then the dots.
  if (shown.size() > kShownQueryLength) shown = shown.substr(0, kShownQueryLength) + "...";
  return shown;
}

std::string query_subject(std::string_view sql, std::string_view database_label) {
  return "the query \"" + shown_query(sql) + "\" on \"" + std::string(database_label) + "\"";
}

}  // namespace

const QueryLimits& query_limits() { return current_limits(); }

void set_query_limits(const QueryLimits& limits) {
  current_limits() = limits;
  // SQLite keeps its own copy of the memory limit, so it must be told; the time limit is read
  // afresh by each deadline.
  apply_sqlite_heap_limit();
}

void apply_sqlite_heap_limit() { sqlite3_hard_heap_limit64(current_limits().memory_bytes); }

QueryDeadline::QueryDeadline(sqlite3* db)
    : db_(db), end_(std::chrono::steady_clock::now() + current_limits().time) {
  // SQLite keeps this pointer, so the object must stay where it is until the destructor removes
  // the handler.
  sqlite3_progress_handler(db_, kStepsBetweenChecks, &check, this);
}

QueryDeadline::~QueryDeadline() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }

int QueryDeadline::check(void* self) {
  auto& me = *static_cast<QueryDeadline*>(self);
  // Once set, the flag stays set, so passed() still tells why the statement stopped after SQLite
  // has returned.
  if (std::chrono::steady_clock::now() >= me.end_) me.passed_ = true;
  return me.passed_ ? 1 : 0;
}

std::string over_memory_message(std::string_view sql, std::string_view database_label) {
  // Shifting by 20 bits turns bytes into whole MiB: 536870912 gives 512.
  return query_subject(sql, database_label) + " needs more than " +
         std::to_string(current_limits().memory_bytes >> 20) + " MiB of memory; it was stopped";
}

std::string over_time_message(std::string_view sql, std::string_view database_label) {
  // Whole seconds are shown as such: 30000 ms gives "30 s", while 1500 ms stays "1500 ms".
  const auto limit = current_limits().time;
  const std::string amount =
      limit.count() % 1000 == 0 ? std::to_string(limit.count() / 1000) + " s" : std::to_string(limit.count()) + " ms";
  return query_subject(sql, database_label) + " took longer than " + amount + "; it was stopped";
}

}  // namespace kelvane
