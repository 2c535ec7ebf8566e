// A file system that does what another does but never waits for the disk:
// flushes of files and folders are left out. For derived data only (a run
// folder, which can always be built again and is checked before it is
// trusted), never for a user's file.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "forwarding_files.h"

namespace kelvane {

class UnflushedFiles : public ForwardingFiles {
 public:
  explicit UnflushedFiles(FileSystem& files) : ForwardingFiles(files) {}

  int create_exclusive(const std::filesystem::path& path, mode_t mode, std::unique_ptr<WritableFile>& file) override;
  int create_unnamed(const std::filesystem::path& folder, mode_t mode, std::unique_ptr<WritableFile>& file) override;
  int copy_range(ReadableFile& from, WritableFile& to, std::size_t size, std::size_t& copied) override;
  int clone(ReadableFile& from, WritableFile& to) override;
  int copy_attributes(ReadableFile& from, const std::filesystem::path& from_path, WritableFile& to,
                      const std::filesystem::path& to_path, std::string& details) override;
  int copy_permissions(ReadableFile& from, const std::filesystem::path& from_path, WritableFile& to,
                       const std::filesystem::path& to_path, std::string& details) override;
  int sync_data(ReadableFile& file) override;
  // Nothing is flushed: the folder's entries reach the disk when the system
  // writes them back.
  int sync_folder(const std::filesystem::path& folder) override;
};

}  // namespace kelvane
