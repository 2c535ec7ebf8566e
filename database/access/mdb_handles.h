// Owning handles for libmdb's database handle and table definitions.
#pragma once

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
// itself accepts any file. Throws DatabaseError naming the path.
MdbHandlePtr open_mdb(const std::string& path);

}  // namespace kelvane
