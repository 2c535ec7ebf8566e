// Loading libmdb by its soname, found as the dynamic linker finds any
// library (no search path of the program's own), once per process.
#include "mdb_library.h"

#include <dlfcn.h>

#include <memory>
#include <string>

#include "database_errors.h"

#ifndef KELVANE_LIBMDB_SONAME
#error "KELVANE_LIBMDB_SONAME names the libmdb the build was made against"
#endif

namespace kelvane {
namespace {

struct LibraryCloser {
  void operator()(void* handle) const { ::dlclose(handle); }
};
using LibraryHandle = std::unique_ptr<void, LibraryCloser>;

// The library as loaded, or why it could not be.
struct LoadedMdb {
  LibraryHandle handle;
  MdbLibrary functions{};
  std::string failure;
};

template <typename Function>
void bind(void* handle, const char* name, Function& function, std::string& failure) {
  function = reinterpret_cast<Function>(::dlsym(handle, name));
  if (function == nullptr && failure.empty()) failure = std::string("it has no function ") + name;
}

LoadedMdb load_mdb() {
  LoadedMdb loaded;
  // NODELETE: glib, which libmdb loads, is not made to be unloaded, and
  // the process ends soon after the last table is read anyway.
  loaded.handle.reset(::dlopen(KELVANE_LIBMDB_SONAME, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
  if (!loaded.handle) {
    const char* why = ::dlerror();
    loaded.failure = why != nullptr ? why : "it was not found";
    return loaded;
  }
  void* handle = loaded.handle.get();
  MdbLibrary& f = loaded.functions;
  std::string& failure = loaded.failure;
  bind(handle, "mdb_open", f.open, failure);
  bind(handle, "mdb_close", f.close, failure);
  bind(handle, "mdb_read_table", f.read_table, failure);
  bind(handle, "mdb_free_tabledef", f.free_tabledef, failure);
  bind(handle, "mdb_read_columns", f.read_columns, failure);
  bind(handle, "mdb_set_bind_size", f.set_bind_size, failure);
  bind(handle, "mdb_bind_column", f.bind_column, failure);
  bind(handle, "mdb_rewind_table", f.rewind_table, failure);
  bind(handle, "mdb_fetch_row", f.fetch_row, failure);
  bind(handle, "mdb_find_row", f.find_row, failure);
  bind(handle, "mdb_crack_row", f.crack_row, failure);
  bind(handle, "mdb_read_row", f.read_row, failure);
  bind(handle, "mdb_get_int16", f.get_int16, failure);
  bind(handle, "mdb_get_int32", f.get_int32, failure);
  bind(handle, "mdb_get_single", f.get_single, failure);
  bind(handle, "mdb_get_double", f.get_double, failure);
  return loaded;
}

const LoadedMdb& loaded_mdb() {
  static const LoadedMdb loaded = load_mdb();
  return loaded;
}

}  // namespace

const MdbLibrary& mdb_library(const std::string& database) {
  const LoadedMdb& loaded = loaded_mdb();
  if (!loaded.failure.empty()) {
    throw DatabaseError("cannot open database \"" + database + "\": it is an Access file, and mdbtools' libmdb (" +
                        KELVANE_LIBMDB_SONAME "), which reads those, cannot be loaded: " + loaded.failure);
  }
  return loaded.functions;
}

const MdbLibrary& loaded_mdb_library() { return loaded_mdb().functions; }

}  // namespace kelvane
