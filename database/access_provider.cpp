// Access files: a table is copied into an in-memory SQLite database the first
// time a statement names it, and SQLite runs the statements. A copied table
// serves every later statement until drop_loaded_tables(), so a run that
// sends one query per file reads the Access table once.
#include "access_provider.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "access_file.h"
#include "bare_table_name.h"
#include "database_errors.h"
#include "double_quoted.h"
#include "memory_table_loader.h"
#include "select_runner.h"
#include "sqlite_handles.h"

namespace kelvane {
namespace {

SqliteDb open_memory_database() {
  return open_sqlite(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "an in-memory database");
}

class AccessProvider : public Provider {
 public:
  explicit AccessProvider(const std::string& path)
      : path_(path), file_(std::in_place, path), memory_(open_memory_database()) {}

  RowSet select(std::string_view sql, const std::vector<std::string>& text_params) override {
    return run_select(memory_.get(), sql, text_params, path_,
                      [this](std::string_view name) { return load_if_present(name); });
  }

  RowSet read_table(std::string_view table_name) override {
    const std::string name = bare_table_name(table_name);
    const MdbTableRef* table = file().find_table(name);
    if (!table) throw TableNotFoundError(name, path_);
    const std::string stored_name = table->name;
    if (!is_loaded(stored_name)) load(*table);
    return run_select(memory_.get(), "select * from " + double_quoted(stored_name), {}, path_);
  }

  std::vector<std::string> table_names() override { return file().table_names(); }

  void drop_loaded_tables() override {
    memory_ = open_memory_database();
    loaded_.clear();
    file_.reset();
  }

 private:
  // Opened again after drop_loaded_tables(), so that a new run sees the file
  // as it is then.
  AccessFile& file() {
    if (!file_) file_.emplace(path_);
    return *file_;
  }

  bool is_loaded(const std::string& stored_name) const {
    return std::find(loaded_.begin(), loaded_.end(), stored_name) != loaded_.end();
  }

  bool load_if_present(std::string_view name) {
    const MdbTableRef* table = file().find_table(name);
    if (!table || is_loaded(table->name)) return false;
    load(*table);
    return true;
  }

  void load(const MdbTableRef& table) {
    MemoryTableLoader loader(memory_.get(), table.name, "table \"" + table.name + "\" in \"" + path_ + "\"");
    file().read_table(table, loader);
    loader.finish();
    loaded_.push_back(table.name);
  }

  std::string path_;
  std::optional<AccessFile> file_;
  SqliteDb memory_;
  std::vector<std::string> loaded_;
};

}  // namespace

std::unique_ptr<Provider> open_access_provider(const std::string& path) {
  return std::make_unique<AccessProvider>(path);
}

}  // namespace kelvane
