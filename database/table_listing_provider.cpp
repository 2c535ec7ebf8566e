// One place that turns "table not found" into "table not found; its tables
// are ...", whatever the kind of database and whichever call named it.
#include "table_listing_provider.h"

#include <type_traits>

#include "database_errors.h"

namespace kelvane {
namespace {

class TableListingProvider : public Provider {
 public:
  explicit TableListingProvider(std::unique_ptr<Provider> inner) : inner_(std::move(inner)) {}

  RowSet select(std::string_view sql, const std::vector<std::string>& text_params) override {
    return listing_missing_tables([&] { return inner_->select(sql, text_params); });
  }

  std::vector<std::string> select_each(std::string_view sql, const std::vector<std::string>& text_params,
                                       const RowSink& sink) override {
    return listing_missing_tables([&] { return inner_->select_each(sql, text_params, sink); });
  }

  RowSet read_table(std::string_view table_name) override {
    return listing_missing_tables([&] { return inner_->read_table(table_name); });
  }

  std::vector<TableListing> table_list() override { return inner_->table_list(); }
  std::string table_source(std::string_view table_name) override { return inner_->table_source(table_name); }
  std::vector<std::string> other_files_read() const override { return inner_->other_files_read(); }
  void drop_loaded_tables() override { inner_->drop_loaded_tables(); }

 private:
  template <typename Call>
  std::invoke_result_t<Call> listing_missing_tables(Call call) {
    try {
      return call();
    } catch (const TableNotFoundError& error) {
      if (error.lists_tables()) throw;
      std::vector<TableListing> tables;
      try {
        tables = inner_->table_list();
      } catch (const DatabaseError&) {
        // A list that cannot be read must not hide the error it was for.
        throw error;
      }
      throw TableNotFoundError(error.table(), error.database(), std::move(tables));
    }
  }

  std::unique_ptr<Provider> inner_;
};

}  // namespace

std::unique_ptr<Provider> with_table_list(std::unique_ptr<Provider> provider) {
  return std::make_unique<TableListingProvider>(std::move(provider));
}

}  // namespace kelvane
