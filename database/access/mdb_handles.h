// Owning handles for libmdb's database handle and table definitions.
#pragma once

#include "file_system.h"
#include "mdb_include.h"

#include <memory>
#include <string>

namespace kelvane {

struct MdbHandleCloser {
  void operator()(MdbHandle* mdb) const;
};
using MdbHandlePtr = std::unique_ptr<MdbHandle, MdbHandleCloser>;

struct MdbTableFreer {
  void operator()(MdbTableDef* table) const;
};
using MdbTablePtr = std::unique_ptr<MdbTableDef, MdbTableFreer>;

// Opens an Access file read-only. The caller has checked its header: libmdb
// itself accepts any file, and opens it by its path; `files` words the
// path in messages. Throws DatabaseError naming the path.
MdbHandlePtr open_mdb(FileSystem& files, const std::string& path);

}  // namespace kelvane
