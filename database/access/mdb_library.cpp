// Loading libmdb by its soname, found as the dynamic linker finds any
// library (no search path of the program's own), once per process.
#include "mdb_library.h"

#include <dlfcn.h>

#include "database_errors.h"

#ifndef KELVANE_LIBMDB_SONAME
#error "KELVANE_LIBMDB_SONAME names the libmdb the build was made against"
#endif

namespace kelvane {
namespace {

[[noreturn]] void cannot_load(const std::string& soname, const std::string& database, const std::string& why) {
  throw DatabaseError("cannot open database \"" + database + "\": it is an Access file, and mdbtools' libmdb (" +
                      soname + "), which reads those, cannot be loaded: " + why);
}

template <typename Function>
void bind(void* handle, const char* name, Function& function, std::string& missing) {
  // dlsym's one way to give a function: POSIX makes the cast well defined.
  function = reinterpret_cast<Function>(::dlsym(handle, name));
  if (function == nullptr && missing.empty()) missing = std::string("it has no function ") + name;
}

// Every function, or the first one missing.
std::string bind_all(void* handle, MdbLibrary& f) {
  std::string missing;
  bind(handle, "mdb_open", f.open, missing);
  bind(handle, "mdb_close", f.close, missing);
  bind(handle, "mdb_read_table", f.read_table, missing);
  bind(handle, "mdb_free_tabledef", f.free_tabledef, missing);
  bind(handle, "mdb_read_columns", f.read_columns, missing);
  bind(handle, "mdb_set_bind_size", f.set_bind_size, missing);
  bind(handle, "mdb_bind_column", f.bind_column, missing);
  bind(handle, "mdb_rewind_table", f.rewind_table, missing);
  bind(handle, "mdb_fetch_row", f.fetch_row, missing);
  bind(handle, "mdb_find_row", f.find_row, missing);
  bind(handle, "mdb_crack_row", f.crack_row, missing);
  bind(handle, "mdb_read_row", f.read_row, missing);
  bind(handle, "mdb_get_int16", f.get_int16, missing);
  bind(handle, "mdb_get_int32", f.get_int32, missing);
  bind(handle, "mdb_get_single", f.get_single, missing);
  bind(handle, "mdb_get_double", f.get_double, missing);
  return missing;
}

const LoadedMdbLibrary& the_library(const std::string& database) {
  static const LoadedMdbLibrary library(KELVANE_LIBMDB_SONAME, database);
  return library;
}

}  // namespace

void LoadedMdbLibrary::Closer::operator()(void* handle) const { ::dlclose(handle); }

LoadedMdbLibrary::LoadedMdbLibrary(const std::string& soname, const std::string& database) {
  // NODELETE: glib, which libmdb brings, is not made to be unloaded.
  handle_.reset(::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
  if (!handle_) {
    const char* why = ::dlerror();
    cannot_load(soname, database, why != nullptr ? why : "it is not found");
  }
  const std::string missing = bind_all(handle_.get(), functions_);
  if (!missing.empty()) cannot_load(soname, database, missing);
}

const MdbLibrary& mdb_library(const std::string& database) { return the_library(database).functions(); }

const MdbLibrary& loaded_mdb_library() { return the_library({}).functions(); }

}  // namespace kelvane
