// The connection the datasets read through: holds the connection string and,
// while open, the provider that the string names.
#pragma once

#include <memory>
#include <string>

#include "provider.h"

namespace kelvane {

// Open, Close and Connected are spelt as the window's handlers call them
// (see dataset.h).
class Connection {
 public:
  // The provider reads through `files`, which must outlive the connection.
  explicit Connection(FileSystem& files) : files_(files) {}

  const std::string& connection_string() const { return connection_string_; }
  void set_connection_string(std::string text) { connection_string_ = std::move(text); }
  // For the next Open.
  void set_table_use(TableUse use) { use_ = use; }

  // Throws DatabaseError; stays closed on failure.
  void Open();
  void Close();
  bool Connected() const { return provider_ != nullptr; }

  // Throws DatabaseError when closed.
  Provider& provider();
  // Tables read so far are read again at their next use (a new run).
  void drop_loaded_tables();

 private:
  FileSystem& files_;
  std::string connection_string_;
  TableUse use_ = TableUse::kStatements;
  std::unique_ptr<Provider> provider_;
};

}  // namespace kelvane
