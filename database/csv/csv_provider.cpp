// CSV files: the file's one table is stored in an in-memory SQLite database
// and SQLite runs the statements, as for Access files; after
// drop_loaded_tables() the file is read again at the next use.
#include "csv_provider.h"

#include <filesystem>

#include "bare_table_name.h"
#include "csv_table.h"
#include "database_errors.h"
#include "double_quoted.h"
#include "name_compare.h"
#include "select_runner.h"
#include "sqlite_handles.h"

namespace kelvane {
namespace {

SqliteDb open_memory_database() {
  return open_sqlite(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "an in-memory database");
}

class CsvProvider : public Provider {
 public:
  CsvProvider(const std::string& path, char delimiter)
      : path_(path), delimiter_(delimiter), table_name_(csv_table_name(path)), memory_(open_memory_database()) {
    load();
  }

  RowSet select(std::string_view sql, const std::vector<std::string>& text_params) override {
    return run_select(memory_.get(), sql, text_params, path_, [this](std::string_view name) {
      if (loaded_ || !same_name(name, table_name_)) return false;
      load();
      return true;
    });
  }

  RowSet read_table(std::string_view table_name) override {
    const std::string name = bare_table_name(table_name);
    if (!same_name(name, table_name_)) throw TableNotFoundError(name, path_);
    if (!loaded_) load();
    return run_select(memory_.get(), "select * from " + double_quoted(table_name_), {}, path_);
  }

  std::vector<TableListing> table_list() override { return {{table_name_, ""}}; }

  void drop_loaded_tables() override {
    memory_ = open_memory_database();
    loaded_ = false;
  }

 private:
  void load() {
    load_csv_table(path_, delimiter_, table_name_, memory_.get());
    loaded_ = true;
  }

  std::string path_;
  char delimiter_;
  std::string table_name_;
  SqliteDb memory_;
  bool loaded_ = false;
};

}  // namespace

std::optional<char> csv_delimiter_of(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  if (same_name(extension, ".csv")) return ',';
  if (same_name(extension, ".tsv")) return '\t';
  return std::nullopt;
}

std::string csv_table_name(const std::string& path) { return std::filesystem::path(path).stem().string(); }

std::unique_ptr<Provider> open_csv_provider(const std::string& path, char delimiter) {
  return std::make_unique<CsvProvider>(path, delimiter);
}

}  // namespace kelvane
