// Telling the user which program holds a lock on a SQLite database, and
// what to do about it.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "file_system.h"

namespace kelvane {

struct LockHolder {
  long pid = 0;
  std::string program;  // the process's name, as the system shows it
};

// The first other process the system's lock table shows holding a lock on
// `path` or on its WAL index (`path`-shm). A guess: the table says who holds
// a lock, not who stopped us.
std::optional<LockHolder> lock_holder_of(FileSystem& files, const std::string& path);

// "database ... is locked by another program ...; wait or close it".
std::string locked_database_message(FileSystem& files, const std::string& path, std::chrono::milliseconds waited);

}  // namespace kelvane
