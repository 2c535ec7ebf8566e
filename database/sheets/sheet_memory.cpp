// The count of what the readers hold. SQLite's heap is counted with it: the
// loaded rows and the row in work are in memory at once.
#include "sheet_memory.h"

#include <sqlite3.h>

namespace kelvane {

bool SheetMemory::hold(std::uint64_t bytes) {
  const auto in_sqlite = static_cast<std::uint64_t>(sqlite3_memory_used());
  if (bytes > most_bytes_ || held_ + in_sqlite > most_bytes_ - bytes) return false;
  held_ += bytes;
  return true;
}

void SheetMemory::release(std::uint64_t bytes) { held_ -= bytes < held_ ? bytes : held_; }

std::string SheetMemory::over_limit() const {
  return "needs more than the " + std::to_string(most_bytes_ >> 20) +
         " MiB of memory a workbook may take (a repeated cell and a shared string count once for each cell "
         "that holds them)";
}

bool HeldBytes::add(std::uint64_t bytes) {
  if (!memory_.hold(bytes)) return false;
  bytes_ += bytes;
  return true;
}

void HeldBytes::clear() {
  memory_.release(bytes_);
  bytes_ = 0;
}

}  // namespace kelvane
