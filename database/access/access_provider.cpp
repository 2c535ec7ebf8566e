// Access files: a table is copied into an in-memory SQLite database the first
// time a statement names it, and SQLite runs the statements. A copied table
// serves every later statement until drop_loaded_tables(), so a run that
// sends one query per file reads the Access table once. A linked table is
// copied from its back end under the name the front end gives it.
#include "access_provider.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "access_file_set.h"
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
  AccessProvider(const std::string& path, const DatabaseHead& head)
      : path_(path), files_(std::in_place, path, head), memory_(open_memory_database()) {}

  RowSet select(std::string_view sql, const std::vector<std::string>& text_params) override {
    return run_select(memory_.get(), sql, text_params, path_,
                      [this](std::string_view name) { return load_if_present(name); });
  }

  RowSet read_table(std::string_view table_name) override {
    const std::string name = bare_table_name(table_name);
    const std::optional<std::string> stored_name = stored_name_of(name);
    if (!stored_name) throw TableNotFoundError(name, path_);
    if (!is_loaded(*stored_name)) load(*stored_name);
    return run_select(memory_.get(), "select * from " + double_quoted(*stored_name), {}, path_);
  }

  std::vector<TableListing> table_list() override { return files().front().table_list(); }

  std::string table_source(std::string_view table_name) override {
    const std::optional<LocatedTable> located = files().locate(bare_table_name(table_name));
    return located ? located->origin : std::string();
  }

  void drop_loaded_tables() override {
    memory_ = open_memory_database();
    loaded_.clear();
    files_.reset();
  }

 private:
  // Opened again after drop_loaded_tables(), so that a new run sees the
  // files as they are then.
  AccessFileSet& files() {
    if (!files_) files_.emplace(path_, read_database_head(path_));
    return *files_;
  }

  // The name as the front end stores it, for a local table or a link.
  std::optional<std::string> stored_name_of(std::string_view name) {
    AccessFile& front = files().front();
    if (const MdbTableRef* table = front.find_table(name)) return table->name;
    if (const AccessLink* link = front.find_link(name)) return link->name;
    return std::nullopt;
  }

  bool is_loaded(const std::string& stored_name) const {
    return std::find(loaded_.begin(), loaded_.end(), stored_name) != loaded_.end();
  }

  bool load_if_present(std::string_view name) {
    const std::optional<std::string> stored_name = stored_name_of(name);
    if (!stored_name || is_loaded(*stored_name)) return false;
    load(*stored_name);
    return true;
  }

  void load(const std::string& stored_name) {
    const LocatedTable located = *files().locate(stored_name);
    const std::string label = "table \"" + stored_name + "\" in \"" + path_ + "\"";
    MemoryTableLoader loader(memory_.get(), stored_name,
                             located.origin.empty() ? label : label + " (" + located.origin + ")");
    try {
      located.file->read_table(located.table, loader);
    } catch (const DatabaseError& error) {
      // A back end's own message names only the back end.
      if (located.origin.empty()) throw;
      throw DatabaseError(located.origin + ": " + error.what());
    }
    loader.finish();
    loaded_.push_back(stored_name);
  }

  std::string path_;
  std::optional<AccessFileSet> files_;
  SqliteDb memory_;
  std::vector<std::string> loaded_;
};

}  // namespace

std::unique_ptr<Provider> open_access_provider(const std::string& path, const DatabaseHead& head) {
  return std::make_unique<AccessProvider>(path, head);
}

}  // namespace kelvane
