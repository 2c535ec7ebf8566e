// For tests: an in-memory file system that records every operation, fails
// the one it is told to fail, and loses power at any chosen operation,
// keeping afterwards only what had been flushed to disk (file data by a file
// flush, folder entries by a folder flush) and whatever unflushed part the
// test chooses to let survive.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "file_system.h"

namespace kelvane::testing {

// Thrown by the operation at which the power goes.
struct PowerCut {};

// What survives a power loss besides what was flushed.
struct PowerLoss {
  // Data written to files but not flushed (it may have reached the disk).
  bool keep_unflushed_data = false;
  // Names whose unflushed folder entry (a rename, a creation, a removal)
  // reached the disk anyway.
  std::set<std::filesystem::path> keep_unflushed_entries;
};

class FaultInjectingFiles : public FileSystem {
 public:
  void add_folder(const std::filesystem::path& folder);
  // A file as if written and flushed long ago.
  void put_file(const std::filesystem::path& path, const std::string& bytes);
  std::optional<std::string> bytes_of(const std::filesystem::path& path) const;
  std::set<std::string> names_in(const std::filesystem::path& folder) const;

  // Every operation so far, in words ("rename /d/a -> /d/b"), counted from 1.
  const std::vector<std::string>& operations() const { return operations_; }
  // Operation `number` fails with `error` and does nothing.
  void fail_operation(std::size_t number, int error);
  // The power goes at operation `number`: it throws PowerCut, and every
  // later one does nothing and fails with EIO.
  void cut_power_at(std::size_t number);
  // The power is back: the files as the disk kept them.
  void restore_power(const PowerLoss& loss);
  // Just before operation `number` is made, `action` runs (another run
  // reaching the same files, say); its own operations are counted too.
  void before_operation(std::size_t number, std::function<void()> action);
  // Whether files without a name (O_TMPFILE) can be made; they can unless
  // told otherwise.
  void allow_unnamed_files(bool allowed) { unnamed_files_ = allowed; }

  int open_for_reading(const std::filesystem::path& path,
                       std::unique_ptr<ReadableFile>& file) override;
  int create_exclusive(const std::filesystem::path& path, mode_t mode,
                       std::unique_ptr<WritableFile>& file) override;
  int create_unnamed(const std::filesystem::path& folder, mode_t mode,
                     std::unique_ptr<WritableFile>& file) override;
  int open_not_following(const std::filesystem::path& path,
                         std::unique_ptr<ReadableFile>& file) override;
  int copy_range(ReadableFile& from, WritableFile& to, std::size_t size,
                 std::size_t& copied) override;
  int rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int remove(const std::filesystem::path& path) override;
  int sync_folder(const std::filesystem::path& folder) override;
  int status(const std::filesystem::path& path, struct stat& out) override;
  int link_status(const std::filesystem::path& path, struct stat& out) override;
  int list_folder(const std::filesystem::path& folder, std::vector<std::string>& names) override;
  int try_lock(const std::filesystem::path& path, std::unique_ptr<HeldLock>& lock) override;

  struct Inode {
    std::string data;
    std::string flushed;
    mode_t mode = 0644;
    ino_t number = 0;
  };
  // Records the operation; 0, or the error it is to fail with.
  int step(const std::string& description);
  void unlock(const std::filesystem::path& path);
  // Names `inode` as link(2) would: EEXIST where the name is taken.
  int link(const std::shared_ptr<Inode>& inode, const std::filesystem::path& path);
  void fill_status(const std::filesystem::path& path, struct stat& out) const;

 private:
  using Names = std::map<std::filesystem::path, std::shared_ptr<Inode>>;

  Names names_;
  Names flushed_names_;
  std::set<std::filesystem::path> folders_;
  std::set<std::filesystem::path> locked_;
  std::vector<std::string> operations_;
  std::size_t fail_at_ = 0;
  int fail_error_ = 0;
  std::size_t cut_at_ = 0;
  std::size_t action_at_ = 0;
  std::function<void()> action_;
  bool unnamed_files_ = true;
  bool power_off_ = false;
  ino_t next_inode_ = 1;
};

}  // namespace kelvane::testing
