// Loading on first use, and the statements run on what is loaded.
#include "memory_tables_provider.h"

#include <algorithm>

#include "bare_table_name.h"
#include "database_errors.h"
#include "double_quoted.h"
#include "select_runner.h"

namespace kelvane {
namespace {

// Answers queries from an in-memory database that is filled table by table. select and select_each
// hand load_if_present to the runner, which calls it with a table name SQLite did not find and
// prepares the statement again if it returns true. read_table knows its table beforehand and loads
// it first. loaded_ lists the stored names already copied into memory_, so the two have to change
// together.
SqliteDb open_memory_database() {
  return open_sqlite(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "an in-memory database");
}

}  // namespace

MemoryTablesProvider::MemoryTablesProvider(std::string path)
    : path_(std::move(path)), memory_(open_memory_database()) {}

RowSet MemoryTablesProvider::select(std::string_view sql, const std::vector<std::string>& text_params) {
  return run_select(memory_.get(), sql, text_params, path_,
                    [this](std::string_view name) { return load_if_present(name); });
}

std::vector<std::string> MemoryTablesProvider::select_each(std::string_view sql,
                                                          const std::vector<std::string>& text_params,
                                                          const RowSink& sink) {
  return run_select_each(memory_.get(), sql, text_params, path_, sink,
                         [this](std::string_view name) { return load_if_present(name); });
}

RowSet MemoryTablesProvider::read_table(std::string_view table_name) {
  const std::string name = bare_table_name(table_name);
  const std::optional<std::string> stored_name = stored_name_of(name);
  if (!stored_name) throw TableNotFoundError(name, path_);
  load(*stored_name);
  return run_select(memory_.get(), "select * from " + double_quoted(*stored_name), {}, path_);
}

void MemoryTablesProvider::drop_loaded_tables() {
  // The new database is opened before anything is forgotten: if opening throws, memory_ and
  // loaded_ still match.
  memory_ = open_memory_database();
  loaded_.clear();
  forget_files();
}

void MemoryTablesProvider::load(const std::string& stored_name) {
  if (is_loaded(stored_name)) return;
  copy_table(stored_name, memory_.get());
  // Recorded only after copy_table returns, so a copy that throws is tried again at the next use.
  loaded_.push_back(stored_name);
}

bool MemoryTablesProvider::is_loaded(const std::string& stored_name) const {
  return std::find(loaded_.begin(), loaded_.end(), stored_name) != loaded_.end();
}

bool MemoryTablesProvider::load_if_present(std::string_view name) {
  const std::optional<std::string> stored_name = stored_name_of(name);
  // A table already loaded also gives false: preparing again would miss it in the same way, so the
  // runner reports the error.
  if (!stored_name || is_loaded(*stored_name)) return false;
  load(*stored_name);
  return true;
}

}  // namespace kelvane
