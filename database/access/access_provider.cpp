// Access files: a table is copied into the in-memory database as every
// provider over a file SQLite cannot read does (MemoryTablesProvider); a
// linked table is copied from its back end under the name the front end
// gives it.
#include "access_provider.h"

#include <optional>
#include <set>

#include "access_file_set.h"
#include "bare_table_name.h"
#include "database_errors.h"
#include "memory_table_loader.h"
#include "memory_tables_provider.h"

namespace kelvane {
namespace {

class AccessProvider : public MemoryTablesProvider {
 public:
  AccessProvider(FileSystem& files, const std::string& path, const DatabaseHead& head)
      : MemoryTablesProvider(path), file_system_(files), files_(std::in_place, files, path, head) {}

  std::vector<TableListing> table_list() override { return files().front().table_list(); }

  std::vector<std::string> other_files_read() const override {
    return {back_ends_read_.begin(), back_ends_read_.end()};
  }

  std::string table_source(std::string_view table_name) override {
    const std::optional<LocatedTable> located = files().locate(bare_table_name(table_name));
    return located ? located->origin : std::string();
  }

 private:
  // Opened again after drop_loaded_tables(), so that a new run sees the
  // files as they are then.
  AccessFileSet& files() {
    if (!files_) files_.emplace(file_system_, path(), read_database_head(file_system_, path()));
    return *files_;
  }

  void forget_files() override {
    files_.reset();
    back_ends_read_.clear();
  }

  // The name as the front end stores it, for a local table or a link.
  std::optional<std::string> stored_name_of(std::string_view name) override {
    AccessFile& front = files().front();
    if (const MdbTableRef* table = front.find_table(name)) return table->name;
    if (const AccessLink* link = front.find_link(name)) return link->name;
    return std::nullopt;
  }

  void copy_table(const std::string& stored_name, sqlite3* memory) override {
    const LocatedTable located = *files().locate(stored_name);
    const std::string label = "table \"" + stored_name + "\" in \"" + path() + "\"";
    MemoryTableLoader loader(memory, stored_name, located.origin.empty() ? label : label + " (" + located.origin + ")");
    try {
      located.file->read_table(located.table, loader);
    } catch (const DatabaseError& error) {
      // A back end's own message names only the back end.
      if (located.origin.empty()) throw;
      throw DatabaseError(located.origin + ": " + error.what());
    }
    loader.finish();
    // Whole, so that it names the file whatever folder the run works in later.
    if (!located.origin.empty())
      back_ends_read_.insert(full_path(file_system_, located.file->path()).value_or(located.file->path()).string());
  }

  FileSystem& file_system_;
  std::optional<AccessFileSet> files_;
  std::set<std::string> back_ends_read_;
};

}  // namespace

std::unique_ptr<Provider> open_access_provider(FileSystem& files, const std::string& path, const DatabaseHead& head) {
  return std::make_unique<AccessProvider>(files, path, head);
}

}  // namespace kelvane
