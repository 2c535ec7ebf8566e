// Reading a table kept in a text file (CSV, TSV) in pieces: only a regular
// file is read, never a FIFO or a device, and never more than a table may
// hold in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kelvane {

// Hands the file's bytes to `on_piece` in order. Throws DatabaseError naming
// the file when it cannot be opened, is not a regular file (a link to one
// is followed), or is larger than `most_bytes`.
void read_table_file(const std::string& path, std::uint64_t most_bytes,
                     const std::function<void(std::string_view)>& on_piece);

}  // namespace kelvane
