// An open Access file and the list of its user tables.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mdb_rows.h"

namespace kelvane {

class AccessFile {
 public:
  // Opens the file and reads its table list. Throws DatabaseError naming
  // the path when it is not a readable Access file.
  explicit AccessFile(std::string path);
  ~AccessFile();
  AccessFile(const AccessFile&) = delete;
  AccessFile& operator=(const AccessFile&) = delete;

  // Access table names compare without regard to case. Nothing when there
  // is no such user table.
  const MdbTableRef* find_table(std::string_view name) const;
  // The user tables, in catalog order.
  std::vector<std::string> table_names() const;

  void read_table(const MdbTableRef& table, MdbRowSink& sink);

 private:
  struct Handle;  // libmdb's handle, kept out of this header

  std::string path_;
  std::unique_ptr<Handle> handle_;
  std::vector<MdbTableRef> tables_;
};

}  // namespace kelvane
