// CSV files: the file's one table is copied into the in-memory database as
// every provider over a file SQLite cannot read does (MemoryTablesProvider),
// at once, so that a bad file fails at connect. A connection that walks the
// rows reads them from the file, with no copy, and a bad file fails there:
// the walk comes at once after the connect.
#include "csv_provider.h"

#include <filesystem>

#include "csv_table.h"
#include "memory_tables_provider.h"
#include "name_compare.h"

namespace kelvane {
namespace {

class CsvProvider : public MemoryTablesProvider {
 public:
  CsvProvider(FileSystem& files, const std::string& path, char delimiter, TableUse use)
      : MemoryTablesProvider(path), files_(files), delimiter_(delimiter), table_name_(csv_table_name(path)) {
    if (use == TableUse::kStatements) load(table_name_);
  }

  bool read_table_rows(std::string_view name, TableRowSink& sink) override {
    if (!same_name(name, table_name_)) return false;
    read_csv_table(files_, path(), delimiter_, column_limit(), sink);
    return true;
  }

  std::vector<TableListing> table_list() override { return {{table_name_, ""}}; }

 private:
  std::optional<std::string> stored_name_of(std::string_view name) override {
    if (!same_name(name, table_name_)) return std::nullopt;
    return table_name_;
  }

  void copy_table(const std::string& stored_name, sqlite3* memory) override {
    load_csv_table(files_, path(), delimiter_, stored_name, memory);
  }

  FileSystem& files_;
  char delimiter_;
  std::string table_name_;
};

}  // namespace

std::optional<char> csv_delimiter_of(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  if (same_name(extension, ".csv")) return ',';
  if (same_name(extension, ".tsv")) return '\t';
  return std::nullopt;
}

std::string csv_table_name(const std::string& path) { return std::filesystem::path(path).stem().string(); }

std::unique_ptr<Provider> open_csv_provider(FileSystem& files, const std::string& path, char delimiter,
                                            TableUse use) {
  return std::make_unique<CsvProvider>(files, path, delimiter, use);
}

}  // namespace kelvane
