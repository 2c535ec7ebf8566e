// What a workbook's readers hold in memory, counted against one limit: the
// shared strings, the cells of the row in work (a repeated cell or a shared
// string once for each cell that holds it) and the values a row hands on,
// together with what SQLite holds already. The unpacked bytes of a part are
// not the measure: a few kilobytes of XML can name one long text in every
// cell of a row.
#pragma once

#include <cstdint>
#include <string>

namespace kelvane {

class SheetMemory {
 public:
  explicit SheetMemory(std::uint64_t most_bytes = std::uint64_t{512} << 20) : most_bytes_(most_bytes) {}
  SheetMemory(const SheetMemory&) = delete;
  SheetMemory& operator=(const SheetMemory&) = delete;

  // False, holding nothing more, where `bytes` more would pass the limit.
  [[nodiscard]] bool hold(std::uint64_t bytes);
  void release(std::uint64_t bytes);
  // "needs more than 512 MiB of memory, ...": why a hold was refused.
  std::string over_limit() const;

 private:
  std::uint64_t most_bytes_;
  std::uint64_t held_ = 0;
};

// Bytes held for as long as it lives, or until cleared.
class HeldBytes {
 public:
  explicit HeldBytes(SheetMemory& memory) : memory_(memory) {}
  ~HeldBytes() { clear(); }
  HeldBytes(const HeldBytes&) = delete;
  HeldBytes& operator=(const HeldBytes&) = delete;

  // As SheetMemory::hold.
  [[nodiscard]] bool add(std::uint64_t bytes);
  void clear();
  const SheetMemory& memory() const { return memory_; }

 private:
  SheetMemory& memory_;
  std::uint64_t bytes_ = 0;
};

}  // namespace kelvane
