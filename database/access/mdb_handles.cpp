// Opening and closing libmdb handles quietly.
#include "mdb_handles.h"

#include <cstdlib>

#include "database_errors.h"
#include "database_path.h"
#include "mdb_library.h"
#include "quiet_stdio.h"

namespace kelvane {

void MdbHandleCloser::operator()(MdbHandle* mdb) const {
  QuietStdio quiet;
  loaded_mdb_library().close(mdb);
}

void MdbTableFreer::operator()(MdbTableDef* table) const { loaded_mdb_library().free_tabledef(table); }

MdbHandlePtr open_mdb(FileSystem& files, const std::string& path) {
  // For a file it cannot find, libmdb searches the folders in $MDBPATH, and
  // an empty element there makes it loop forever.
  ::unsetenv("MDBPATH");
  const MdbLibrary& library = mdb_library(shown_path(files, path));
  QuietStdio quiet;
  MdbHandlePtr mdb(library.open(path.c_str(), MDB_NOFLAGS));
  if (!mdb) throw DatabaseError("cannot open database \"" + shown_path(files, path) + "\": the Access file cannot be read");
  return mdb;
}

}  // namespace kelvane
