// SQLite files: SQLite runs the statements on the file itself, read-only.
// A run opens the file afresh (drop_loaded_tables), so it sees the file as
// it is then.
#include "sqlite_provider.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "bare_table_name.h"
#include "database_errors.h"
#include "database_path.h"
#include "double_quoted.h"
#include "select_runner.h"
#include "sqlite_handles.h"

namespace kelvane {
namespace {

// Bytes 18 and 19 of the header are 2 in WAL mode.
constexpr std::size_t kWalVersionOffset = 18;
constexpr char kWalVersion = 2;

bool is_wal_database(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char versions[2] = {};
  file.seekg(static_cast<std::streamoff>(kWalVersionOffset));
  return file.read(versions, sizeof versions) && versions[0] == kWalVersion && versions[1] == kWalVersion;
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
SqliteDb open_database_file(const std::string& path) {
  const std::string what_for = "database \"" + full_path(path) + "\"";
  std::error_code error;
  if (is_wal_database(path) && !std::filesystem::exists(path + "-wal", error) && !error) {
    const std::string uri = "file://" + uri_path(std::filesystem::absolute(path).string()) + "?immutable=1";
    return open_sqlite(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, what_for);
  }
  // Without SQLITE_OPEN_URI the path is taken as it is; READONLY never
  // creates a file.
  return open_sqlite(path, SQLITE_OPEN_READONLY, what_for);
}

class SqliteProvider : public Provider {
 public:
  explicit SqliteProvider(const std::string& path)
      : path_(path), db_(open_checked(path)) {}

  RowSet select(std::string_view sql, const std::vector<std::string>& text_params) override {
    return run_select(db_.get(), sql, text_params, path_);
  }

  RowSet read_table(std::string_view table_name) override {
    return run_select(db_.get(), "select * from " + double_quoted(stored_name(bare_table_name(table_name))), {},
                      path_);
  }

  std::vector<TableListing> table_list() override {
    // SQLite's own tables (sqlite_sequence, sqlite_stat1) hold no changes.
    const RowSet found = run_select(db_.get(),
                                    "select name from sqlite_master where type in ('table', 'view') "
                                    "and name not like 'sqlite\\_%' escape '\\' order by rowid",
                                    {}, path_);
    std::vector<TableListing> tables;
    for (const auto& row : found.rows) tables.push_back({std::get<std::string>(row.front()), ""});
    return tables;
  }

  void drop_loaded_tables() override { db_ = open_checked(path_); }

 private:
  static SqliteDb open_checked(const std::string& path) {
    SqliteDb db = open_database_file(path);
    // SQLite reads the file lazily: read the schema now so that a damaged
    // file fails here, at connect.
    run_select(db.get(), "select count(*) from sqlite_master", {}, path);
    return db;
  }

  std::string stored_name(std::string_view table_name) {
    const RowSet found = run_select(
        db_.get(),
        "select name from sqlite_master where type in ('table', 'view') and name = ? collate nocase",
        {std::string(table_name)}, path_);
    if (found.rows.empty()) {
      throw TableNotFoundError(std::string(table_name), path_);
    }
    return std::get<std::string>(found.rows.front().front());
  }

  std::string path_;
  SqliteDb db_;
};

}  // namespace

std::unique_ptr<Provider> open_sqlite_provider(const std::string& path) {
  return std::make_unique<SqliteProvider>(path);
}

}  // namespace kelvane
