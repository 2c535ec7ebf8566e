// An open Access file and the list of its user tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mdb_handles.h"
#include "mdb_table_reader.h"

namespace kelvane {

class AccessFile {
 public:
  // Opens the file and reads its table list. Throws DatabaseError naming
  // the path when it is not a readable Access file.
  explicit AccessFile(std::string path);

  // Access table names compare without regard to case. Nothing when there
  // is no such user table.
  const MdbTableRef* find_table(std::string_view name) const;

  void read_table(const MdbTableRef& table, MdbRowSink& sink);

 private:
  std::string path_;
  MdbHandlePtr mdb_;
  std::vector<MdbTableRef> tables_;
};

}  // namespace kelvane
