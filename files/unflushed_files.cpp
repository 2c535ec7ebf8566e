// Every operation handed on, the flushes left out.
#include "unflushed_files.h"

namespace kelvane {
namespace {

// A file written as the other file system writes it; its flush does nothing.
class UnflushedFile : public WritableFile {
 public:
  explicit UnflushedFile(std::unique_ptr<WritableFile> file) : file_(std::move(file)) {}

  int write(const char* bytes, std::size_t size) override { return file_->write(bytes, size); }
  void start_writeback(std::uint64_t offset, std::uint64_t length) noexcept override {
    file_->start_writeback(offset, length);
  }
  int sync() override { return 0; }
  int close() override { return file_->close(); }
  int set_owner(uid_t owner, gid_t group) override { return file_->set_owner(owner, group); }
  int set_mode(mode_t mode) override { return file_->set_mode(mode); }
  int set_times(const struct timespec& accessed, const struct timespec& modified) override {
    return file_->set_times(accessed, modified);
  }
  int link_as(const std::filesystem::path& path) override { return file_->link_as(path); }
  int native_handle() const override { return file_->native_handle(); }

  WritableFile& inner() { return *file_; }

 private:
  std::unique_ptr<WritableFile> file_;
};

// The other file system's own file, which its operations expect.
WritableFile& inner_of(WritableFile& file) {
  auto* unflushed = dynamic_cast<UnflushedFile*>(&file);
  return unflushed ? unflushed->inner() : file;
}

int wrapped(int error, std::unique_ptr<WritableFile>& file) {
  if (error == 0) file = std::make_unique<UnflushedFile>(std::move(file));
  return error;
}

}  // namespace

int UnflushedFiles::open_for_reading(const std::filesystem::path& path, std::unique_ptr<ReadableFile>& file) {
  return files_.open_for_reading(path, file);
}

int UnflushedFiles::create_exclusive(const std::filesystem::path& path, mode_t mode,
                                     std::unique_ptr<WritableFile>& file) {
  return wrapped(files_.create_exclusive(path, mode, file), file);
}

int UnflushedFiles::create_unnamed(const std::filesystem::path& folder, mode_t mode,
                                   std::unique_ptr<WritableFile>& file) {
  return wrapped(files_.create_unnamed(folder, mode, file), file);
}

int UnflushedFiles::open_not_following(const std::filesystem::path& path, std::unique_ptr<ReadableFile>& file) {
  return files_.open_not_following(path, file);
}

int UnflushedFiles::copy_range(ReadableFile& from, WritableFile& to, std::size_t size, std::size_t& copied) {
  return files_.copy_range(from, inner_of(to), size, copied);
}

int UnflushedFiles::clone(ReadableFile& from, WritableFile& to) { return files_.clone(from, inner_of(to)); }

int UnflushedFiles::copy_attributes(ReadableFile& from, const std::filesystem::path& from_path, WritableFile& to,
                                    const std::filesystem::path& to_path, std::string& details) {
  return files_.copy_attributes(from, from_path, inner_of(to), to_path, details);
}

int UnflushedFiles::copy_permissions(ReadableFile& from, const std::filesystem::path& from_path, WritableFile& to,
                                     const std::filesystem::path& to_path, std::string& details) {
  return files_.copy_permissions(from, from_path, inner_of(to), to_path, details);
}

int UnflushedFiles::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  return files_.rename(from, to);
}

int UnflushedFiles::rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  return files_.rename_no_replace(from, to);
}

int UnflushedFiles::remove(const std::filesystem::path& path) { return files_.remove(path); }

int UnflushedFiles::make_folder(const std::filesystem::path& folder, mode_t mode) {
  return files_.make_folder(folder, mode);
}

int UnflushedFiles::remove_folder(const std::filesystem::path& folder) { return files_.remove_folder(folder); }

int UnflushedFiles::make_link(const std::filesystem::path& target, const std::filesystem::path& link) {
  return files_.make_link(target, link);
}

int UnflushedFiles::set_mode(const std::filesystem::path& path, mode_t mode) { return files_.set_mode(path, mode); }

int UnflushedFiles::sync_folder(const std::filesystem::path& /*folder*/) { return 0; }

int UnflushedFiles::status(const std::filesystem::path& path, struct stat& out) { return files_.status(path, out); }

int UnflushedFiles::link_status(const std::filesystem::path& path, struct stat& out) {
  return files_.link_status(path, out);
}

int UnflushedFiles::access(const std::filesystem::path& path, int rights) { return files_.access(path, rights); }

int UnflushedFiles::name_limits(const std::filesystem::path& folder, NameLimits& out) {
  return files_.name_limits(folder, out);
}

int UnflushedFiles::resolve(const std::filesystem::path& path, std::filesystem::path& out) {
  return files_.resolve(path, out);
}

int UnflushedFiles::current_folder(std::filesystem::path& out) { return files_.current_folder(out); }

int UnflushedFiles::change_folder(const std::filesystem::path& folder) { return files_.change_folder(folder); }

int UnflushedFiles::list_folder(const std::filesystem::path& folder, std::vector<std::string>& names) {
  return files_.list_folder(folder, names);
}

int UnflushedFiles::try_lock(const std::filesystem::path& path, std::unique_ptr<HeldLock>& lock) {
  return files_.try_lock(path, lock);
}

int UnflushedFiles::attribute_flags(const std::filesystem::path& path, unsigned& flags) {
  return files_.attribute_flags(path, flags);
}

}  // namespace kelvane
