// A file system that hands every operation to another: the base of the file
// systems that change a few operations of another and keep the rest. A new
// operation of the seam is handed on here once, so that no such file
// system answers it with the seam's default by omission.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "file_system.h"

namespace kelvane {

class ForwardingFiles : public FileSystem {
 public:
  explicit ForwardingFiles(FileSystem& files) : files_(files) {}

  int open_for_reading(const std::filesystem::path& path, std::unique_ptr<ReadableFile>& file) override;
  int create_exclusive(const std::filesystem::path& path, mode_t mode, std::unique_ptr<WritableFile>& file) override;
  int create_unnamed(const std::filesystem::path& folder, mode_t mode, std::unique_ptr<WritableFile>& file) override;
  int open_not_following(const std::filesystem::path& path, std::unique_ptr<ReadableFile>& file) override;
  int copy_range(ReadableFile& from, WritableFile& to, std::size_t size, std::size_t& copied) override;
  int clone(ReadableFile& from, WritableFile& to) override;
  int copy_attributes(ReadableFile& from, const std::filesystem::path& from_path, WritableFile& to,
                      const std::filesystem::path& to_path, std::string& details) override;
  int copy_permissions(ReadableFile& from, const std::filesystem::path& from_path, WritableFile& to,
                       const std::filesystem::path& to_path, std::string& details) override;
  int rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int remove(const std::filesystem::path& path) override;
  int make_folder(const std::filesystem::path& folder, mode_t mode) override;
  int remove_folder(const std::filesystem::path& folder) override;
  int hard_link(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int sync_data(ReadableFile& file) override;
  int make_link(const std::filesystem::path& target, const std::filesystem::path& link) override;
  int set_mode(const std::filesystem::path& path, mode_t mode) override;
  int sync_folder(const std::filesystem::path& folder) override;
  int status(const std::filesystem::path& path, struct stat& out) override;
  int link_status(const std::filesystem::path& path, struct stat& out) override;
  int access(const std::filesystem::path& path, int rights) override;
  int name_limits(const std::filesystem::path& folder, NameLimits& out) override;
  int resolve(const std::filesystem::path& path, std::filesystem::path& out) override;
  int read_link(const std::filesystem::path& path, std::filesystem::path& out) override;
  int current_folder(std::filesystem::path& out) override;
  int change_folder(const std::filesystem::path& folder) override;
  int list_folder(const std::filesystem::path& folder, std::vector<std::string>& names) override;
  int try_lock(const std::filesystem::path& path, std::unique_ptr<HeldLock>& lock) override;
  int attribute_flags(const std::filesystem::path& path, unsigned& flags) override;
  int kernel_file_system(const std::filesystem::path& path, std::optional<std::string_view>& name) override;

 protected:
  // The file system the operations are handed to.
  FileSystem& inner() const { return files_; }

 private:
  FileSystem& files_;
};

}  // namespace kelvane
