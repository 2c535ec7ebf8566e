// The Access files a provider reads: the front end named in the connection
// string, and the back ends its links lead to, each opened once.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "access_file.h"
#include "database_file_kind.h"

namespace kelvane {

// A table found by name: the file that holds it and where it is there. For
// a linked table, `origin` says which links led there ("cdypflan: a link to
// "changes" in C:\plans\store.mdb, read from ./store.mdb").
struct LocatedTable {
  AccessFile* file = nullptr;
  MdbTableRef table;
  std::string origin;
};

class AccessFileSet {
 public:
  // `head` is the front end's first page, read just now through `files`,
  // which the back ends are looked for and read through too.
  AccessFileSet(FileSystem& files, std::string front_path, const DatabaseHead& head);

  AccessFile& front() { return *front_; }

  // The local table or link of the front end named `name`, followed to the
  // table it ends at; nothing when the front end has no such table. Throws
  // LinkError when a link leads nowhere, in a loop, or to an ODBC source.
  std::optional<LocatedTable> locate(std::string_view name);

 private:
  AccessFile& back_end(const std::string& path);
  // The same, with a failure named by the links that led there.
  AccessFile& opened_back_end(const std::string& path, const std::string& origin);
  LocatedTable follow(const AccessFile& holder, const AccessLink& link);
  // The path with every link followed, as far as it leads somewhere: the
  // key a file is opened once by.
  std::string full_name(const std::string& path);

  FileSystem& files_;
  std::unique_ptr<AccessFile> front_;
  std::map<std::string, std::unique_ptr<AccessFile>> back_ends_;  // by full path
};

}  // namespace kelvane
