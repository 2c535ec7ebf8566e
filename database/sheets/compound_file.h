// A compound file (the OLE2 container an .xls workbook lives in): its
// header, sector allocation table (with the DIFAT that lists it), mini
// stream and directory, enough to take one stream out by its name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class CompoundFile {
 public:
  // Reads the header, the allocation tables and the directory of `bytes`,
  // which must outlive this. Throws DatabaseError naming `path` and what
  // is damaged.
  CompoundFile(std::string_view bytes, std::string path);

  // The stream of the root storage named `name` (ASCII, any case), whole;
  // nothing when there is none. `most_bytes` bounds what it may hold.
  std::optional<std::string> stream(std::string_view name, std::uint64_t most_bytes) const;

 private:
  struct Entry {
    std::u16string name;
    std::uint8_t type = 0;
    std::uint32_t left = 0, right = 0, child = 0;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
  };

  [[noreturn]] void fail(const std::string& why) const;
  std::uint32_t u32_at(std::uint64_t offset) const;
  std::string_view sector(std::uint32_t number) const;
  void read_header();
  void read_fat();
  std::vector<std::uint32_t> fat_sectors() const;
  // At most `most` sectors of the chain from `start`, each below `bound`.
  std::vector<std::uint32_t> chain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t most,
                                   std::uint64_t bound, const char* what) const;
  void read_directory();
  std::string read_chain(std::uint32_t start, std::uint64_t size, const char* what) const;
  std::string read_mini(std::uint32_t start, std::uint64_t size) const;
  std::vector<std::uint32_t> root_children() const;

  std::string_view bytes_;
  std::string path_;
  unsigned sector_shift_ = 9;
  std::uint32_t sector_count_ = 0;
  std::uint32_t fat_count_ = 0, directory_start_ = 0, mini_cutoff_ = 4096;
  std::uint32_t mini_fat_start_ = 0, mini_fat_count_ = 0, difat_start_ = 0, difat_count_ = 0;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::vector<Entry> entries_;
  std::string mini_stream_;
};

}  // namespace kelvane
