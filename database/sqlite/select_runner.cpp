// The guarded SELECT: SQLite's authorizer refuses every action but reading,
// and the text around the one statement is checked by hand.
#include "select_runner.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "database_errors.h"
#include "name_compare.h"
#include "query_limits.h"
#include "sqlite_handles.h"

namespace kelvane {
namespace {

// Runs one reading statement on a connection and passes its rows to a sink. run_select_each
// prepares the text, checks that it is a single SELECT, binds the values and steps through the
// result; run_select gathers the same rows into a RowSet. The authorizer judges what SQLite is
// asked to do while compiling, and the checks by hand cover the first word and the text left after
// the statement. The time limit and the bound on returned rows apply while stepping, and each
// failure is turned into an exception naming the database.
std::string action_name(int action) {
  switch (action) {
    case SQLITE_INSERT: return "INSERT";
    case SQLITE_UPDATE: return "UPDATE";
    case SQLITE_DELETE: return "DELETE";
    case SQLITE_ATTACH: return "ATTACH";
    case SQLITE_DETACH: return "DETACH";
    case SQLITE_PRAGMA: return "PRAGMA";
    case SQLITE_TRANSACTION: return "a transaction";
    case SQLITE_SAVEPOINT: return "a savepoint";
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_VTABLE: return "DROP";
    case SQLITE_ALTER_TABLE: return "ALTER TABLE";
    default: return "a change to the database";
  }
}

// Active while a statement from outside is prepared and run; our own
// statements (loading a table) run without it.
class ReadOnlyAuthorizer {
 public:
  // A connection has one authorizer, and it is given this object's address, so the object must
  // neither move nor overlap with another on the same connection.
  explicit ReadOnlyAuthorizer(sqlite3* db) : db_(db) { sqlite3_set_authorizer(db_, &decide, this); }
  ~ReadOnlyAuthorizer() { sqlite3_set_authorizer(db_, nullptr, nullptr); }
  ReadOnlyAuthorizer(const ReadOnlyAuthorizer&) = delete;
  ReadOnlyAuthorizer& operator=(const ReadOnlyAuthorizer&) = delete;

  const std::string& refused() const { return refused_; }

 private:
  static int decide(void* self, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
      case SQLITE_SELECT:
      case SQLITE_READ:
      case SQLITE_FUNCTION:
      case SQLITE_RECURSIVE:
        return SQLITE_OK;
      default: {
        auto& me = *static_cast<ReadOnlyAuthorizer*>(self);
        // Only the first refusal is kept, as the one that names the cause in the message.
        if (me.refused_.empty()) me.refused_ = action_name(action);
        // SQLITE_DENY makes the whole prepare fail, where SQLITE_IGNORE could let a statement go
        // on with NULL in place of a column.
        return SQLITE_DENY;
      }
    }
  }

  sqlite3* db_;
  std::string refused_;
};

[[noreturn]] void refuse(std::string_view label, const std::string& what) {
  throw DatabaseError("refused on \"" + std::string(label) + "\": " + what +
                      " (only one SELECT statement may run; the database is only read)");
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Skips blanks, comments and, when asked, semicolons.
std::size_t skip_filler(std::string_view text, std::size_t pos, bool semicolons) {
  while (pos < text.size()) {
    if (is_blank(text[pos]) || (semicolons && text[pos] == ';')) {
      ++pos;
    } else if (text.substr(pos, 2) == "--") {
      // Stops on the line break itself, which the next round skips as a blank. A comment that is
      // never closed runs to the end of the text and counts as filler.
      pos = text.find('\n', pos);
      if (pos == std::string_view::npos) return text.size();
    } else if (text.substr(pos, 2) == "/*") {
      pos = text.find("*/", pos + 2);
      if (pos == std::string_view::npos) return text.size();
      pos += 2;
    } else {
      break;
    }
  }
  return pos;
}

std::string first_word(std::string_view sql) {
  std::size_t pos = skip_filler(sql, 0, false);
  std::string word;
  // The cast is needed because isalpha is undefined for negative char values, which bytes of
  // non-ASCII text can be.
  while (pos < sql.size() && std::isalpha(static_cast<unsigned char>(sql[pos]))) {
    word += ascii_lower(sql[pos++]);
  }
  return word;
}

// Takes the name out of an SQLite message: "no such table: main.orders" gives "orders". Without
// "main." removed, the name would not match one a file stores.
std::optional<std::string> name_after(const std::string& message, std::string_view prefix) {
  if (!message.starts_with(prefix)) return std::nullopt;
  std::string name = message.substr(prefix.size());
  if (name.starts_with("main.")) name.erase(0, 5);
  return name;
}

struct Prepared {
  SqliteStatement statement;
  // A view into the caller's SQL text, not a copy, so that text must outlive it.
  std::string_view tail;
};

// Names a refused statement by its first word, unless that is SELECT or
// WITH: then by what the authorizer refused inside it.
std::string refused_statement(std::string_view sql, const std::string& refused_action) {
  std::string word = first_word(sql);
  // "drop table t" is named DROP by its own word, while "with x as (select 1) delete from t"
  // starts harmlessly and is named DELETE by the refused action.
  if (word.empty() || word == "select" || word == "with") return refused_action;
  std::transform(word.begin(), word.end(), word.begin(), [](char c) { return static_cast<char>(c - 'a' + 'A'); });
  return word;
}

// Only a file can be locked by another program: the provider of SQLite
// files, which knows the file, tells who holds the lock.
[[noreturn]] void fail_locked(std::string_view label) {
  throw DatabaseLockedError("database \"" + std::string(label) + "\" is locked by another program that is writing it");
}

[[noreturn]] void fail_prepare(sqlite3* db, std::string_view sql, std::string_view label,
                               const std::string& refused) {
  // A refusal goes first because SQLite's own message for it would not say which action was
  // refused.
  if (!refused.empty()) refuse(label, refused_statement(sql, refused));
  if (sqlite3_errcode(db) == SQLITE_NOMEM) throw DatabaseError(over_memory_message(sql, label));
  // The low byte is the primary code, so extended forms match too: SQLITE_BUSY_SNAPSHOT is 517,
  // and 517 & 0xff is 5, SQLITE_BUSY.
  if ((sqlite3_errcode(db) & 0xff) == SQLITE_BUSY) fail_locked(label);
  const std::string message = sqlite3_errmsg(db);
  // SQLite gives a missing table and a missing column the same general error code, so only the
  // message text tells them apart.
  if (auto table = name_after(message, "no such table: ")) throw TableNotFoundError(*table, std::string(label));
  if (auto column = name_after(message, "no such column: ")) throw ColumnNotFoundError(*column, std::string(label));
  throw DatabaseError("query failed on \"" + std::string(label) + "\": " + message);
}

// A table the statement names that is not there yet is offered to
// `on_missing_table` once, then the statement is prepared again.
Prepared prepare_outside_statement(sqlite3* db, std::string_view sql, std::string_view label,
                                   const MissingTableHandler& on_missing_table) {
  // Names already offered are remembered, so a handler that claims success without providing the
  // table cannot keep the loop going.
  std::vector<std::string> offered;
  // SQLite reports one missing table at a time: a statement naming two that are not loaded is
  // prepared three times, the last time with success.
  for (;;) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = SQLITE_OK;
    std::string refused;
    {
      // Lives only for the prepare. It must be gone before on_missing_table runs, since creating
      // and filling a table would be refused under it.
      ReadOnlyAuthorizer authorizer(db);
      // The length is passed because a string_view need not end in a NUL.
      rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
      refused = authorizer.refused();
    }
    SqliteStatement statement(raw);
    if (rc == SQLITE_OK) {
      // For "select 1; x" SQLite stops after the semicolon, at offset 9, and the tail is " x".
      return {std::move(statement), sql.substr(static_cast<std::size_t>(tail - sql.data()))};
    }
    const auto table = name_after(sqlite3_errmsg(db), "no such table: ");
    if (refused.empty() && table && on_missing_table &&
        std::find(offered.begin(), offered.end(), *table) == offered.end()) {
      offered.push_back(*table);
      // On false, fail_prepare reads the connection's last error again, so a handler that returns
      // false should not have run anything on this connection.
      if (on_missing_table(*table)) continue;
    }
    fail_prepare(db, sql, label, refused);
  }
}

void check_single_select(const Prepared& prepared, std::string_view sql, std::string_view label) {
  // Text of nothing but blanks or comments prepares without error and yields a null statement.
  if (!prepared.statement) refuse(label, "there is no statement");
  const std::string word = first_word(sql);
  // Needed besides the authorizer: "explain select 1" only reads, so this check is what stops it.
  if (word != "select" && word != "with" && word != "values") {
    refuse(label, "\"" + (word.empty() ? std::string(sql.substr(0, 20)) : word) + "\" is not a SELECT");
  }
  if (!sqlite3_stmt_readonly(prepared.statement.get())) refuse(label, "the statement writes");
  // "select 1; -- done" passes, since only filler follows; "select 1; select 2" does not.
  if (skip_filler(prepared.tail, 0, true) != prepared.tail.size()) refuse(label, "a second statement");
}

void bind_texts(sqlite3_stmt* statement, const std::vector<std::string>& values, std::string_view label) {
  const int wanted = sqlite3_bind_parameter_count(statement);
  // Checked by hand because SQLite treats a parameter left unbound as NULL, and the query would
  // quietly give the wrong rows.
  if (wanted != static_cast<int>(values.size())) {
    throw DatabaseError("query on \"" + std::string(label) + "\" takes " + std::to_string(wanted) +
                        " values, " + std::to_string(values.size()) + " given");
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Parameters count from 1. SQLITE_STATIC means SQLite reads the caller's strings in place, so
    // they must stay unchanged until stepping ends.
    sqlite3_bind_text(statement, static_cast<int>(i) + 1, values[i].data(),
                      static_cast<int>(values[i].size()), SQLITE_STATIC);
  }
}

Value column_value(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement, column);
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
      // An empty blob comes back as a null pointer, hence the fallback. The byte count, not a NUL,
      // sets the length, so NUL bytes inside a value survive.
      return std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
    default:
      return std::monostate{};
  }
}

// What a value holds in memory, near enough to bound a query's rows.
std::size_t value_bytes(const Value& value) {
  const auto* text = std::get_if<std::string>(&value);
  return sizeof(Value) + (text ? text->size() : 0);
}

struct QueryText {
  std::string_view sql;
  std::string_view label;
};

[[noreturn]] void fail_step(sqlite3* db, int rc, const QueryDeadline& deadline, const QueryText& query) {
  // Asked first, because a statement stopped by the deadline otherwise reports only that it was
  // interrupted.
  if (deadline.passed()) throw DatabaseError(over_time_message(query.sql, query.label));
  const int primary = rc & 0xff;
  if (primary == SQLITE_BUSY) fail_locked(query.label);
  // A value past SQLite's length limit counts as a memory failure too: a view that keeps doubling
  // a string may meet either limit first.
  if (primary == SQLITE_NOMEM || primary == SQLITE_TOOBIG)
    throw DatabaseError(over_memory_message(query.sql, query.label));
  throw DatabaseError("query failed on \"" + std::string(query.label) + "\": " + sqlite3_errmsg(db));
}

std::vector<std::string> column_names(sqlite3_stmt* statement) {
  std::vector<std::string> names;
  const int columns = sqlite3_column_count(statement);
  names.reserve(static_cast<std::size_t>(columns));
  for (int i = 0; i < columns; ++i) names.emplace_back(sqlite3_column_name(statement, i));
  return names;
}

// Counted as if every row were kept, whether or not the sink keeps it, so
// that a result is refused at the same row either way.
void step_rows(sqlite3* db, sqlite3_stmt* statement, const QueryText& query, const RowSink& sink) {
  const int columns = sqlite3_column_count(statement);
  // SQLite's heap limit bounds what SQLite holds; the rows handed back are
  // ours, and a recursive view can yield them without end.
  const auto budget = static_cast<std::uint64_t>(query_limits().memory_bytes);
  std::uint64_t used = 0;
  // The clock starts here, so preparing the statement and loading missing tables are not counted,
  // while time spent in the sink is.
  const QueryDeadline deadline(db);
  std::vector<Value> row;
  row.reserve(static_cast<std::size_t>(columns));
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    // The sink may have moved the values out; clearing makes the vector usable again for the next
    // row.
    row.clear();
    used += sizeof(std::vector<Value>);  // the row itself, besides its values
    for (int i = 0; i < columns; ++i) used += value_bytes(row.emplace_back(column_value(statement, i)));
    // Checked before the sink is called, so the row that exceeds the budget is not delivered,
    // though earlier rows already have been.
    if (used > budget) throw DatabaseError(over_memory_message(query.sql, query.label));
    sink(row);
  }
  // The loop also ends on errors, and only SQLITE_DONE means that the result is complete.
  if (rc != SQLITE_DONE) fail_step(db, rc, deadline, query);
}

}  // namespace

std::vector<std::string> run_select_each(sqlite3* db, std::string_view sql, const std::vector<std::string>& text_params,
                                         std::string_view database_label, const RowSink& sink,
                                         const MissingTableHandler& on_missing_table) {
  Prepared prepared = prepare_outside_statement(db, sql, database_label, on_missing_table);
  check_single_select(prepared, sql, database_label);
  bind_texts(prepared.statement.get(), text_params, database_label);
  // A schema change makes SQLite prepare the statement again while stepping:
  // the same rules hold then.
  ReadOnlyAuthorizer authorizer(db);
  std::vector<std::string> names = column_names(prepared.statement.get());
  step_rows(db, prepared.statement.get(), {sql, database_label}, sink);
  return names;
}

RowSet run_select(sqlite3* db, std::string_view sql, const std::vector<std::string>& text_params,
                  std::string_view database_label, const MissingTableHandler& on_missing_table) {
  RowSet rows;
  // Each row is moved, not copied, into the result. If stepping throws, the rows gathered so far
  // are dropped with it, so a caller gets the full result or an exception.
  rows.columns = run_select_each(
      db, sql, text_params, database_label, [&](std::vector<Value>& row) { rows.rows.push_back(std::move(row)); },
      on_missing_table);
  return rows;
}

}  // namespace kelvane
