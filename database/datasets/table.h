// A dataset holding one whole table, all rows and all columns, by name.
#pragma once

#include <string>

#include "connection.h"
#include "dataset.h"

namespace kelvane {

class Table : public DataSet {
 public:
  explicit Table(Connection& connection, std::string table_name = {})
      : connection_(connection), table_name_(std::move(table_name)) {}

  const std::string& table_name() const { return table_name_; }
  void set_table_name(std::string name) { table_name_ = std::move(name); }

  // Reads all rows and all columns.
  void Open();

 private:
  Connection& connection_;
  std::string table_name_;
};

}  // namespace kelvane
