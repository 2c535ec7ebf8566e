// SQLite files: SQLite runs the statements on the file itself, read-only.
// A run opens the file afresh (drop_loaded_tables), so it sees the file as
// it is then.
#include "sqlite_provider.h"

#include <cerrno>
#include <optional>
#include <type_traits>

#include "bare_table_name.h"
#include "database_errors.h"
#include "database_lock.h"
#include "database_path.h"
#include "double_quoted.h"
#include "query_limits.h"
#include "select_runner.h"
#include "sqlite_handles.h"

namespace kelvane {
namespace {

// Bytes 18 and 19 of the header are 2 in WAL mode.
constexpr std::size_t kWalVersionOffset = 18;
constexpr char kWalVersion = 2;

bool is_wal_database(const DatabaseHead& head) {
  return head.bytes.size() >= kWalVersionOffset + 2 && head.bytes[kWalVersionOffset] == kWalVersion &&
         head.bytes[kWalVersionOffset + 1] == kWalVersion;
}

// Only a definite "not there" counts: a -wal file that cannot be looked at
// may be there.
bool is_missing(FileSystem& files, const std::string& path) {
  struct stat status {};
  const int error = files.status(path, status);
  return error == ENOENT || error == ENOTDIR;
}

std::string uri_path(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xF];
    }
  }
  return encoded;
}

// Even a read-only connection creates the -wal and -shm files beside a WAL
// database and leaves them there. Without a -wal file no other program has
// the database open and nothing waits in a log, so the file alone holds the
// whole database: opened as immutable, SQLite reads it and writes nothing.
// With a -wal file, the log may hold changes not yet in the file: open it
// as usual, using the files that are there.
SqliteDb open_database_file(FileSystem& files, const std::string& path, const DatabaseHead& head) {
  const std::string what_for = "database \"" + shown_path(files, path) + "\"";
  const std::optional<std::filesystem::path> absolute = full_path(files, path);
  if (absolute && is_wal_database(head) && is_missing(files, path + "-wal")) {
    const std::string uri = "file://" + uri_path(absolute->string()) + "?immutable=1";
    return open_sqlite(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, what_for);
  }
  // Without SQLITE_OPEN_URI the path is taken as it is; READONLY never
  // creates a file.
  return open_sqlite(path, SQLITE_OPEN_READONLY, what_for);
}

class SqliteProvider : public Provider {
 public:
  SqliteProvider(FileSystem& files, const std::string& path, const DatabaseHead& head)
      : files_(files), path_(path), db_(open_checked(head)) {}

  RowSet select(std::string_view sql, const std::vector<std::string>& text_params) override {
    return select_on(db_.get(), sql, text_params);
  }

  std::vector<std::string> select_each(std::string_view sql, const std::vector<std::string>& text_params,
                                       const RowSink& sink) override {
    return telling_lock([&] { return run_select_each(db_.get(), sql, text_params, path_, sink); });
  }

  RowSet read_table(std::string_view table_name) override {
    return select_on(db_.get(), "select * from " + double_quoted(stored_name(bare_table_name(table_name))), {});
  }

  std::vector<TableListing> table_list() override {
    // SQLite's own tables (sqlite_sequence, sqlite_stat1) hold no changes.
    const RowSet found = select_on(db_.get(),
                                   "select name from sqlite_master where type in ('table', 'view') "
                                   "and name not like 'sqlite\\_%' escape '\\' order by rowid",
                                   {});
    std::vector<TableListing> tables;
    for (const auto& row : found.rows) tables.push_back({std::get<std::string>(row.front()), ""});
    return tables;
  }

  void drop_loaded_tables() override { db_ = open_checked(read_database_head(files_, path_)); }

 private:
  SqliteDb open_checked(const DatabaseHead& head) {
    SqliteDb db = open_database_file(files_, path_, head);
    // SQLite reads the file lazily: read the schema now so that a damaged
    // file fails here, at connect.
    select_on(db.get(), "select count(*) from sqlite_master", {});
    return db;
  }

  // A lock is told with the program that holds it, as the system's lock
  // table shows it.
  RowSet select_on(sqlite3* db, std::string_view sql, const std::vector<std::string>& text_params) {
    return telling_lock([&] { return run_select(db, sql, text_params, path_); });
  }

  template <typename Call>
  std::invoke_result_t<Call> telling_lock(Call call) {
    try {
      return call();
    } catch (const DatabaseLockedError&) {
      throw DatabaseLockedError(locked_database_message(files_, path_, query_limits().lock_wait));
    }
  }

  std::string stored_name(std::string_view table_name) {
    const RowSet found = select_on(
        db_.get(),
        "select name from sqlite_master where type in ('table', 'view') and name = ? collate nocase",
        {std::string(table_name)});
    if (found.rows.empty()) {
      throw TableNotFoundError(std::string(table_name), path_);
    }
    return std::get<std::string>(found.rows.front().front());
  }

  FileSystem& files_;
  std::string path_;
  SqliteDb db_;
};

}  // namespace

std::unique_ptr<Provider> open_sqlite_provider(FileSystem& files, const std::string& path, const DatabaseHead& head) {
  return std::make_unique<SqliteProvider>(files, path, head);
}

}  // namespace kelvane
