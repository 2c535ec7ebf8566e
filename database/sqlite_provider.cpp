// SQLite files: SQLite runs the statements on the file itself, read-only, so
// every statement sees the file as it is now.
#include "sqlite_provider.h"

#include "bare_table_name.h"
#include "database_errors.h"
#include "double_quoted.h"
#include "select_runner.h"
#include "sqlite_handles.h"

namespace kelvane {
namespace {

class SqliteProvider : public Provider {
 public:
  explicit SqliteProvider(const std::string& path)
      : path_(path),
        // Without SQLITE_OPEN_URI the path is taken as it is; READONLY never
        // creates a file.
        db_(open_sqlite(path, SQLITE_OPEN_READONLY, "database \"" + path + "\"")) {
    // SQLite reads the file lazily: read the schema now so that a damaged
    // file fails here, at connect.
    run_select(db_.get(), "select count(*) from sqlite_master", {}, path_);
  }

  RowSet select(std::string_view sql, const std::vector<std::string>& text_params) override {
    return run_select(db_.get(), sql, text_params, path_);
  }

  RowSet read_table(std::string_view table_name) override {
    return run_select(db_.get(), "select * from " + double_quoted(stored_name(bare_table_name(table_name))), {},
                      path_);
  }

  std::vector<std::string> table_names() override {
    // SQLite's own tables (sqlite_sequence, sqlite_stat1) hold no changes.
    const RowSet found = run_select(db_.get(),
                                    "select name from sqlite_master where type in ('table', 'view') "
                                    "and name not like 'sqlite\\_%' escape '\\' order by rowid",
                                    {}, path_);
    std::vector<std::string> names;
    for (const auto& row : found.rows) names.push_back(std::get<std::string>(row.front()));
    return names;
  }

  void drop_loaded_tables() override {}

 private:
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
