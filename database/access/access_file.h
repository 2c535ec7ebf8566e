// An open Access file and the list of its user tables, local and linked.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "access_link.h"
#include "database_file_kind.h"
#include "mdb_rows.h"
#include "table_column.h"
#include "table_listing.h"

namespace kelvane {

class AccessFile {
 public:
  // Opens the file through `files` and reads its table list. Throws
  // DatabaseError naming the path when it is not a readable Access file.
  AccessFile(FileSystem& files, const std::string& path);
  // The same, for a file whose first page `head` has just been read.
  AccessFile(FileSystem& files, std::string path, const DatabaseHead& head);
  ~AccessFile();
  AccessFile(const AccessFile&) = delete;
  AccessFile& operator=(const AccessFile&) = delete;

  const std::string& path() const { return path_; }

  // Access table names compare without regard to case. Nothing when there
  // is no such local user table.
  const MdbTableRef* find_table(std::string_view name) const;
  // Nothing when there is no link of that name.
  const AccessLink* find_link(std::string_view name) const;
  // The user tables and the links, in catalog order.
  std::vector<TableListing> table_list() const;

  void read_table(const MdbTableRef& table, TableRowSink& sink);

 private:
  struct Handle;  // libmdb's handle, kept out of this header

  std::string path_;
  std::unique_ptr<Handle> handle_;
  std::vector<MdbTableRef> tables_;
  std::vector<AccessLink> links_;
  std::vector<TableListing> listing_;
};

}  // namespace kelvane
