// A zip file read through minizip, one part at a time as a stream, within
// limits against zip bombs: the bytes unpacked in all, and each part's
// ratio of unpacked to packed bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "file_system.h"

namespace kelvane {

struct ZipLimits {
  std::uint64_t most_bytes = std::uint64_t{512} << 20;  // unpacked, all parts together
  std::uint64_t most_ratio = 200;                        // unpacked bytes per packed byte
  std::uint64_t ratio_free_bytes = std::uint64_t{1} << 20;  // a part's first bytes are not held to the ratio
};

class ZipArchive {
 public:
  // Throws DatabaseError naming `path` when it is no regular file of
  // `files`, or not a zip file minizip can read.
  ZipArchive(FileSystem& files, const std::string& path, ZipLimits limits);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  const std::string& path() const { return path_; }
  const ZipLimits& limits() const { return limits_; }
  bool has(const std::string& part) const;
  // Hands the part's bytes to `on_piece` in order. Throws DatabaseError
  // naming the file and the part when it is missing, damaged, encrypted or
  // past a limit.
  void read(const std::string& part, const std::function<void(std::string_view)>& on_piece);
  // A small part whole, at most `most` bytes.
  std::string read_small(const std::string& part, std::size_t most);

 private:
  struct Handle;
  void list_parts();
  [[noreturn]] void fail(const std::string& part, const std::string& why) const;
  // `part_bytes` of the part and `all_bytes` in all, unpacked from `packed`.
  void check_limits(const std::string& part, std::uint64_t part_bytes, std::uint64_t all_bytes,
                    std::uint64_t packed) const;

  std::string path_;
  ZipLimits limits_;
  std::uint64_t unpacked_ = 0;
  std::unique_ptr<Handle> handle_;
};

}  // namespace kelvane
