// Spreadsheets: a sheet is stored in an in-memory SQLite database the first
// time a statement names it, and SQLite runs the statements, as for Access
// and CSV files; after drop_loaded_tables() the file is opened again at the
// next use.
#include "spreadsheet_provider.h"

#include <algorithm>

#include "bare_table_name.h"
#include "database_errors.h"
#include "double_quoted.h"
#include "name_compare.h"
#include "select_runner.h"
#include "sheet_table.h"
#include "sqlite_handles.h"
#include "workbook.h"

namespace kelvane {
namespace {

SqliteDb open_memory_database() {
  return open_sqlite(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "an in-memory database");
}

class SpreadsheetProvider : public Provider {
 public:
  SpreadsheetProvider(const std::string& path, DatabaseKind kind, ZipLimits limits)
      : path_(path), limits_(limits), workbook_(open_workbook(path, kind, limits)),
        memory_(open_memory_database()) {}

  RowSet select(std::string_view sql, const std::vector<std::string>& text_params) override {
    return run_select(memory_.get(), sql, text_params, path_,
                      [this](std::string_view name) { return load_if_present(name); });
  }

  RowSet read_table(std::string_view table_name) override {
    const std::string name = bare_table_name(table_name);
    const std::optional<std::size_t> index = sheet_index(name);
    if (!index) throw TableNotFoundError(name, path_);
    const std::string sheet = workbook().sheet_names()[*index];
    if (!is_loaded(sheet)) load(*index);
    return run_select(memory_.get(), "select * from " + double_quoted(sheet), {}, path_);
  }

  std::vector<TableListing> table_list() override {
    std::vector<TableListing> tables;
    for (const std::string& name : workbook().sheet_names()) tables.push_back({name, ""});
    return tables;
  }

  void drop_loaded_tables() override {
    memory_ = open_memory_database();
    loaded_.clear();
    workbook_.reset();
  }

 private:
  Workbook& workbook() {
    if (!workbook_) workbook_ = open_workbook(path_, read_database_head(path_).kind, limits_);
    return *workbook_;
  }

  // Sheet names compare as table names do.
  std::optional<std::size_t> sheet_index(std::string_view name) {
    const std::vector<std::string> names = workbook().sheet_names();
    const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& sheet) { return same_name(sheet, name); });
    if (found == names.end()) return std::nullopt;
    return static_cast<std::size_t>(found - names.begin());
  }

  bool is_loaded(const std::string& sheet) const {
    return std::find(loaded_.begin(), loaded_.end(), sheet) != loaded_.end();
  }

  bool load_if_present(std::string_view name) {
    const std::optional<std::size_t> index = sheet_index(name);
    if (!index || is_loaded(workbook().sheet_names()[*index])) return false;
    load(*index);
    return true;
  }

  void load(std::size_t index) {
    const std::string sheet = workbook().sheet_names()[index];
    SheetTableLoader loader(memory_.get(), path_, sheet);
    workbook().read_sheet(index, loader);
    loader.finish();
    loaded_.push_back(sheet);
  }

  std::string path_;
  ZipLimits limits_;
  std::unique_ptr<Workbook> workbook_;
  SqliteDb memory_;
  std::vector<std::string> loaded_;
};

}  // namespace

std::unique_ptr<Provider> open_spreadsheet_provider(const std::string& path, DatabaseKind kind, ZipLimits limits) {
  return std::make_unique<SpreadsheetProvider>(path, kind, limits);
}

std::optional<std::string> only_sheet_of(const std::string& path) {
  try {
    const DatabaseHead head = read_database_head(path);
    if (head.kind != DatabaseKind::kZipWorkbook && head.kind != DatabaseKind::kXls) return std::nullopt;
    const std::vector<std::string> names = open_workbook(path, head.kind)->sheet_names();
    if (names.size() == 1) return names.front();
  } catch (const DatabaseError&) {
    // The connect that follows names what is wrong with the file.
  }
  return std::nullopt;
}

}  // namespace kelvane
