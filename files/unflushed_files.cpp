// The flushes left out; every other operation handed on.
#include "unflushed_files.h"

namespace kelvane {
namespace {

// A file written as the other file system writes it; its flush does nothing.
class UnflushedFile : public WritableFile {
 public:
  // Takes over the file. It must not be null, since the forwarding methods dereference it
  // unchecked.
  explicit UnflushedFile(std::unique_ptr<WritableFile> file) : file_(std::move(file)) {}

  int write(const char* bytes, std::size_t size) override { return file_->write(bytes, size); }
  void start_writeback(std::uint64_t offset, std::uint64_t length) noexcept override {
    file_->start_writeback(offset, length);
  }
  // Reports success without calling the wrapped file, so code that flushes before it closes
  // carries on as after a real flush.
  int sync() override { return 0; }
  // An error the other file system reports on closing still reaches the caller.
  int close() override { return file_->close(); }
  int set_owner(uid_t owner, gid_t group) override { return file_->set_owner(owner, group); }
  int set_mode(mode_t mode) override { return file_->set_mode(mode); }
  int set_times(const struct timespec& accessed, const struct timespec& modified) override {
    return file_->set_times(accessed, modified);
  }
  int link_as(const std::filesystem::path& path) override { return file_->link_as(path); }
  int native_handle() const override { return file_->native_handle(); }

  // The wrapper keeps ownership: the reference is good only as long as the wrapper lives.
  WritableFile& inner() { return *file_; }

 private:
  std::unique_ptr<WritableFile> file_;
};

// The other file system's own file, which its operations expect.
WritableFile& inner_of(WritableFile& file) {
  // The cast gives null for a file that was not wrapped here, and that file is passed on
  // unchanged. One layer is taken off, not several.
  auto* unflushed = dynamic_cast<UnflushedFile*>(&file);
  return unflushed ? unflushed->inner() : file;
}

int wrapped(int error, std::unique_ptr<WritableFile>& file) {
  // The inner file moves into the wrapper before `file` is assigned, so the assignment destroys
  // nothing. After an error `file` stays as the failed call left it.
  if (error == 0) file = std::make_unique<UnflushedFile>(std::move(file));
  return error;
}

}  // namespace

int UnflushedFiles::create_exclusive(const std::filesystem::path& path, mode_t mode,
                                     std::unique_ptr<WritableFile>& file) {
  // `file` is bound by reference, so wrapped() sees what the inner call put there, in whatever
  // order the two arguments are evaluated.
  return wrapped(inner().create_exclusive(path, mode, file), file);
}

int UnflushedFiles::create_unnamed(const std::filesystem::path& folder, mode_t mode,
                                   std::unique_ptr<WritableFile>& file) {
  return wrapped(inner().create_unnamed(folder, mode, file), file);
}

int UnflushedFiles::copy_range(ReadableFile& from, WritableFile& to, std::size_t size, std::size_t& copied) {
  // Only the target is unwrapped: this class overrides no call that opens a file for reading, so
  // `from` has no wrapper of its own.
  return inner().copy_range(from, inner_of(to), size, copied);
}

int UnflushedFiles::clone(ReadableFile& from, WritableFile& to) { return inner().clone(from, inner_of(to)); }

int UnflushedFiles::copy_attributes(ReadableFile& from, const std::filesystem::path& from_path, WritableFile& to,
                                    const std::filesystem::path& to_path, std::string& details) {
  return inner().copy_attributes(from, from_path, inner_of(to), to_path, details);
}

int UnflushedFiles::copy_permissions(ReadableFile& from, const std::filesystem::path& from_path, WritableFile& to,
                                     const std::filesystem::path& to_path, std::string& details) {
  return inner().copy_permissions(from, from_path, inner_of(to), to_path, details);
}

// Success without asking the inner file system, as with UnflushedFile::sync().
int UnflushedFiles::sync_data(ReadableFile& /*file*/) { return 0; }

int UnflushedFiles::sync_folder(const std::filesystem::path& /*folder*/) { return 0; }

}  // namespace kelvane
