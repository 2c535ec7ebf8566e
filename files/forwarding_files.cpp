// Every operation handed on as it is.
#include "forwarding_files.h"

namespace kelvane {

// Passes each call, with its arguments untouched, to the file system given at construction, and
// returns that one's result as it came. The wrapper holds a reference and no other state, so the
// wrapped file system must outlive it. Wrappers can be stacked, since each call is virtual and
// ends at the innermost one. The operations here don't call one another: a derived class that
// changes one of them leaves its relatives as they were, and has to override each one that its
// change concerns.
int ForwardingFiles::open_for_reading(const std::filesystem::path& path, std::unique_ptr<ReadableFile>& file) {
  return files_.open_for_reading(path, file);
}

int ForwardingFiles::create_exclusive(const std::filesystem::path& path, mode_t mode,
                                      std::unique_ptr<WritableFile>& file) {
  return files_.create_exclusive(path, mode, file);
}

int ForwardingFiles::create_unnamed(const std::filesystem::path& folder, mode_t mode,
                                    std::unique_ptr<WritableFile>& file) {
  return files_.create_unnamed(folder, mode, file);
}

int ForwardingFiles::open_not_following(const std::filesystem::path& path, std::unique_ptr<ReadableFile>& file) {
  return files_.open_not_following(path, file);
}

// The file objects go on as they are, even if a derived class wrapped them when it opened them.
// The receiver then sees the wrapper, so its native_handle decides whether a copy by descriptor is
// possible; SystemFiles answers EINVAL for a negative one.
int ForwardingFiles::copy_range(ReadableFile& from, WritableFile& to, std::size_t size, std::size_t& copied) {
  return files_.copy_range(from, to, size, copied);
}

int ForwardingFiles::clone(ReadableFile& from, WritableFile& to) {
  return files_.clone(from, to);
}

int ForwardingFiles::copy_attributes(ReadableFile& from, const std::filesystem::path& from_path, WritableFile& to,
                                     const std::filesystem::path& to_path, std::string& details) {
  return files_.copy_attributes(from, from_path, to, to_path, details);
}

int ForwardingFiles::copy_permissions(ReadableFile& from, const std::filesystem::path& from_path, WritableFile& to,
                                      const std::filesystem::path& to_path, std::string& details) {
  return files_.copy_permissions(from, from_path, to, to_path, details);
}

int ForwardingFiles::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  return files_.rename(from, to);
}

// Separate from rename: a derived class that watches or alters renames sees this variant only if
// it overrides it too.
int ForwardingFiles::rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  return files_.rename_no_replace(from, to);
}

int ForwardingFiles::remove(const std::filesystem::path& path) {
  return files_.remove(path);
}

int ForwardingFiles::make_folder(const std::filesystem::path& folder, mode_t mode) {
  return files_.make_folder(folder, mode);
}

int ForwardingFiles::remove_folder(const std::filesystem::path& folder) {
  return files_.remove_folder(folder);
}

int ForwardingFiles::hard_link(const std::filesystem::path& from, const std::filesystem::path& to) {
  return files_.hard_link(from, to);
}

int ForwardingFiles::sync_data(ReadableFile& file) { return files_.sync_data(file); }

int ForwardingFiles::make_link(const std::filesystem::path& target, const std::filesystem::path& link) {
  return files_.make_link(target, link);
}

int ForwardingFiles::set_mode(const std::filesystem::path& path, mode_t mode) {
  return files_.set_mode(path, mode);
}

int ForwardingFiles::sync_folder(const std::filesystem::path& folder) {
  return files_.sync_folder(folder);
}

int ForwardingFiles::status(const std::filesystem::path& path, struct stat& out) {
  return files_.status(path, out);
}

// Not routed through status, so a change made to one leaves the other's answer alone.
int ForwardingFiles::link_status(const std::filesystem::path& path, struct stat& out) {
  return files_.link_status(path, out);
}

int ForwardingFiles::access(const std::filesystem::path& path, int rights) {
  return files_.access(path, rights);
}

int ForwardingFiles::name_limits(const std::filesystem::path& folder, NameLimits& out) {
  return files_.name_limits(folder, out);
}

int ForwardingFiles::resolve(const std::filesystem::path& path, std::filesystem::path& out) {
  return files_.resolve(path, out);
}

int ForwardingFiles::read_link(const std::filesystem::path& path, std::filesystem::path& out) {
  return files_.read_link(path, out);
}

int ForwardingFiles::current_folder(std::filesystem::path& out) {
  return files_.current_folder(out);
}

// No folder is remembered here; current_folder asks the wrapped file system again, so the two
// agree as far as that one does.
int ForwardingFiles::change_folder(const std::filesystem::path& folder) {
  return files_.change_folder(folder);
}

int ForwardingFiles::list_folder(const std::filesystem::path& folder, std::vector<std::string>& names) {
  return files_.list_folder(folder, names);
}

// The lock is put straight into the caller's pointer. Nothing of it stays here, so it's held for
// as long as the caller keeps that object.
int ForwardingFiles::try_lock(const std::filesystem::path& path, std::unique_ptr<HeldLock>& lock) {
  return files_.try_lock(path, lock);
}

int ForwardingFiles::attribute_flags(const std::filesystem::path& path, unsigned& flags) {
  return files_.attribute_flags(path, flags);
}

int ForwardingFiles::kernel_file_system(const std::filesystem::path& path, std::optional<std::string_view>& name) {
  return files_.kernel_file_system(path, name);
}

}  // namespace kelvane
