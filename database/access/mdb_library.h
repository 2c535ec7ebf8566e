// libmdb, loaded when the first Access file is opened rather than when the
// program starts: it and the glib it stands on are half the libraries a run
// would load, and most runs read no Access file. Loaded as the shared
// library it is installed as, so the user's libmdb (LGPL) stays replaceable.
#pragma once

#include <memory>
#include <string>

#include "mdb_include.h"

namespace kelvane {

// The libmdb functions the Access provider calls, with libmdb's own types.
struct MdbLibrary {
  decltype(&::mdb_open) open;
  decltype(&::mdb_close) close;
  decltype(&::mdb_read_table) read_table;
  decltype(&::mdb_free_tabledef) free_tabledef;
  decltype(&::mdb_read_columns) read_columns;
  decltype(&::mdb_set_bind_size) set_bind_size;
  decltype(&::mdb_bind_column) bind_column;
  decltype(&::mdb_rewind_table) rewind_table;
  decltype(&::mdb_fetch_row) fetch_row;
  decltype(&::mdb_find_row) find_row;
  decltype(&::mdb_crack_row) crack_row;
  decltype(&::mdb_read_row) read_row;
  decltype(&::mdb_get_int16) get_int16;
  decltype(&::mdb_get_int32) get_int32;
  decltype(&::mdb_get_single) get_single;
  decltype(&::mdb_get_double) get_double;
};

// A shared libmdb, loaded and kept open: `soname` as the dynamic linker
// finds it. Throws DatabaseError naming `database` (as messages show it) and
// the library where it cannot be loaded or lacks a function.
class LoadedMdbLibrary {
 public:
  LoadedMdbLibrary(const std::string& soname, const std::string& database);

  const MdbLibrary& functions() const { return functions_; }

 private:
  struct Closer {
    void operator()(void* handle) const;
  };
  std::unique_ptr<void, Closer> handle_;
  MdbLibrary functions_{};
};

// The libmdb the build was made against, loaded on the first call (which
// throws as above, and the next call tries again) and kept to the end of
// the process.
const MdbLibrary& mdb_library(const std::string& database);

// The same, once a file is open: libmdb is loaded by then.
const MdbLibrary& loaded_mdb_library();

}  // namespace kelvane
