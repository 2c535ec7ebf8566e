// Spreadsheets: a sheet is copied into the in-memory database as every
// provider over a file SQLite cannot read does (MemoryTablesProvider); after
// drop_loaded_tables() the file is opened again at the next use.
#include "spreadsheet_provider.h"

#include <vector>

#include "database_errors.h"
#include "memory_tables_provider.h"
#include "name_compare.h"
#include "sheet_table.h"
#include "workbook.h"

namespace kelvane {
namespace {

class SpreadsheetProvider : public MemoryTablesProvider {
 public:
  SpreadsheetProvider(FileSystem& files, const std::string& path, DatabaseKind kind, ZipLimits limits)
      : MemoryTablesProvider(path), files_(files), limits_(limits), workbook_(open_workbook(files, path, kind, limits)) {}

  std::vector<TableListing> table_list() override {
    std::vector<TableListing> tables;
    for (const std::string& name : workbook().sheet_names()) tables.push_back({name, ""});
    return tables;
  }

 private:
  Workbook& workbook() {
    if (!workbook_) workbook_ = open_workbook(files_, path(), read_database_head(files_, path()).kind, limits_);
    return *workbook_;
  }

  void forget_files() override { workbook_.reset(); }

  // Sheet names compare as table names do; unlike an Access file's tables,
  // a workbook may hold sheets that differ in case only ("Plan", "plan").
  // Then the one spelled as asked is the sheet; with none so spelled, no
  // sheet is taken without a word.
  std::optional<std::size_t> sheet_index(std::string_view name) {
    const std::vector<std::string> names = workbook().sheet_names();
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return i;
      if (same_name(names[i], name)) matches.push_back(i);
    }
    if (matches.empty()) return std::nullopt;
    if (matches.size() > 1) refuse_ambiguous(names, matches, name);
    return matches.front();
  }

  [[noreturn]] void refuse_ambiguous(const std::vector<std::string>& names, const std::vector<std::size_t>& matches,
                                     std::string_view name) const {
    std::string listed;
    for (const std::size_t i : matches) listed += (listed.empty() ? "\"" : ", \"") + names[i] + "\"";
    throw DatabaseError("spreadsheet \"" + path() + "\": the sheets " + listed + " all match \"" + std::string(name) +
                        "\" when case is ignored, and none is spelled so: name one with CL= as it is spelled");
  }

  std::optional<std::string> stored_name_of(std::string_view name) override {
    const std::optional<std::size_t> index = sheet_index(name);
    if (!index) return std::nullopt;
    return workbook().sheet_names()[*index];
  }

  void copy_table(const std::string& stored_name, sqlite3* memory) override {
    SheetTableLoader loader(memory, path(), stored_name, workbook().memory());
    workbook().read_sheet(*sheet_index(stored_name), loader);
    loader.finish();
  }

  FileSystem& files_;
  ZipLimits limits_;
  std::unique_ptr<Workbook> workbook_;
};

}  // namespace

std::unique_ptr<Provider> open_spreadsheet_provider(FileSystem& files, const std::string& path, DatabaseKind kind,
                                                    ZipLimits limits) {
  return std::make_unique<SpreadsheetProvider>(files, path, kind, limits);
}

std::optional<std::string> only_sheet_of(FileSystem& files, const std::string& path) {
  try {
    const DatabaseHead head = read_database_head(files, path);
    if (head.kind != DatabaseKind::kZipWorkbook && head.kind != DatabaseKind::kXls) return std::nullopt;
    const std::vector<std::string> names = open_workbook(files, path, head.kind)->sheet_names();
    if (names.size() == 1) return names.front();
  } catch (const DatabaseError&) {
    // The connect that follows names what is wrong with the file.
  }
  return std::nullopt;
}

}  // namespace kelvane
