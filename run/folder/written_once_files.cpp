// The files a run folder's run will write, read from the template until written.
#include "written_once_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelvane {
namespace {

// How a template file looks as the run's own file in the run folder: made
// by the run (so owned as the folder it goes in), with one name, and
// writable by its owner, as the copy the run used to change was.
void as_run_file(struct stat& out, const struct stat& folder) {
  out.st_mode |= S_IWUSR;
  out.st_nlink = 1;
  out.st_uid = folder.st_uid;
  out.st_gid = folder.st_gid;
}

// A template file opened under the name of the run's file.
class TemplateFile : public ReadableFile {
 public:
  TemplateFile(std::unique_ptr<ReadableFile> file, const struct stat& folder)
      : file_(std::move(file)), folder_(folder) {}

  int read(char* buffer, std::size_t size, std::size_t& got) override { return file_->read(buffer, size, got); }
  int read_at(char* buffer, std::size_t size, std::uint64_t offset, std::size_t& got) override {
    return file_->read_at(buffer, size, offset, got);
  }
  int status(struct stat& out) override {
    const int error = file_->status(out);
    if (error == 0) as_run_file(out, folder_);
    return error;
  }
  int native_handle() const override { return file_->native_handle(); }

  ReadableFile& inner() { return *file_; }

 private:
  std::unique_ptr<ReadableFile> file_;
  struct stat folder_;
};

// The other file system's own file, which its operations expect.
ReadableFile& inner_of(ReadableFile& file) {
  auto* template_file = dynamic_cast<TemplateFile*>(&file);
  return template_file ? template_file->inner() : file;
}

std::filesystem::path folder_of(const std::filesystem::path& file) { return file.parent_path(); }

}  // namespace

void WrittenOnceFiles::expect(const std::filesystem::path& file, const std::filesystem::path& template_file,
                              mode_t mode) {
  expected_[file] = {template_file, mode};
}

std::vector<UnwrittenFile> WrittenOnceFiles::take_unwritten() {
  std::vector<UnwrittenFile> unwritten;
  unwritten.reserve(expected_.size());
  for (const auto& [file, expected] : expected_) unwritten.push_back({file, expected.template_file});
  expected_.clear();
  return unwritten;
}

KeptModes WrittenOnceFiles::take_read_only_written() { return std::exchange(read_only_written_, {}); }

void WrittenOnceFiles::forget() {
  expected_.clear();
  read_only_written_.clear();
}

WrittenOnceFiles::ExpectedFiles::iterator WrittenOnceFiles::expected(const std::filesystem::path& path) {
  // Most runs have no run folder: they pay nothing for one.
  if (expected_.empty()) return expected_.end();
  if (path.is_absolute()) return expected_.find(path.lexically_normal());
  std::filesystem::path current;
  if (inner().current_folder(current) != 0) return expected_.end();
  return expected_.find((current / path).lexically_normal());
}

int WrittenOnceFiles::expected_status(ExpectedFiles::const_iterator found, struct stat& out) {
  struct stat folder {};
  if (const int error = inner().status(folder_of(found->first), folder)) return error;
  if (const int error = inner().status(found->second.template_file, out)) return error;
  as_run_file(out, folder);
  return 0;
}

int WrittenOnceFiles::open_expected(ExpectedFiles::const_iterator found, std::unique_ptr<ReadableFile>& file) {
  struct stat folder {};
  if (const int error = inner().status(folder_of(found->first), folder)) return error;
  if (const int error = inner().open_for_reading(found->second.template_file, file)) return error;
  file = std::make_unique<TemplateFile>(std::move(file), folder);
  return 0;
}

void WrittenOnceFiles::written(const std::filesystem::path& path) {
  const auto found = expected(path);
  if (found == expected_.end()) return;
  if ((found->second.mode & S_IWUSR) == 0) read_only_written_.emplace_back(found->first, found->second.mode);
  expected_.erase(found);
}

int WrittenOnceFiles::open_for_reading(const std::filesystem::path& path, std::unique_ptr<ReadableFile>& file) {
  const auto found = expected(path);
  return found == expected_.end() ? inner().open_for_reading(path, file) : open_expected(found, file);
}

int WrittenOnceFiles::open_not_following(const std::filesystem::path& path, std::unique_ptr<ReadableFile>& file) {
  // The run's file is a regular file, whatever the template's entry is.
  const auto found = expected(path);
  return found == expected_.end() ? inner().open_not_following(path, file) : open_expected(found, file);
}

int WrittenOnceFiles::create_exclusive(const std::filesystem::path& path, mode_t mode,
                                       std::unique_ptr<WritableFile>& file) {
  if (expected(path) != expected_.end()) return EEXIST;
  return inner().create_exclusive(path, mode, file);
}

int WrittenOnceFiles::copy_range(ReadableFile& from, WritableFile& to, std::size_t size, std::size_t& copied) {
  return inner().copy_range(inner_of(from), to, size, copied);
}

int WrittenOnceFiles::clone(ReadableFile& from, WritableFile& to) { return inner().clone(inner_of(from), to); }

int WrittenOnceFiles::copy_attributes(ReadableFile& from, const std::filesystem::path& from_path, WritableFile& to,
                                      const std::filesystem::path& to_path, std::string& details) {
  // The template's attributes stay the template's: the run's file is made
  // as a new file of the run folder, as its copy always was.
  if (dynamic_cast<TemplateFile*>(&from)) return 0;
  return inner().copy_attributes(from, from_path, to, to_path, details);
}

int WrittenOnceFiles::copy_permissions(ReadableFile& from, const std::filesystem::path& from_path, WritableFile& to,
                                       const std::filesystem::path& to_path, std::string& details) {
  if (!dynamic_cast<TemplateFile*>(&from)) return inner().copy_permissions(from, from_path, to, to_path, details);
  struct stat status {};
  int error = from.status(status);
  if (error == 0) error = to.set_mode(status.st_mode & 07777);
  if (error) details = std::strerror(error);
  return error;
}

int WrittenOnceFiles::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  const int error = inner().rename(from, to);
  if (error == 0) written(to);
  return error;
}

int WrittenOnceFiles::rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (expected(to) != expected_.end()) return EEXIST;
  return inner().rename_no_replace(from, to);
}

int WrittenOnceFiles::hard_link(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (expected(to) != expected_.end()) return EEXIST;
  // A file not yet written is the template's, which no run may give a name
  // in the run folder: the caller copies it instead, as for another file system.
  if (expected(from) != expected_.end()) return EXDEV;
  return inner().hard_link(from, to);
}

int WrittenOnceFiles::sync_data(ReadableFile& file) {
  // The template's data is the template's to flush, not the run's.
  if (dynamic_cast<TemplateFile*>(&file)) return 0;
  return inner().sync_data(file);
}

int WrittenOnceFiles::make_link(const std::filesystem::path& target, const std::filesystem::path& link) {
  if (expected(link) != expected_.end()) return EEXIST;
  return inner().make_link(target, link);
}

int WrittenOnceFiles::status(const std::filesystem::path& path, struct stat& out) {
  const auto found = expected(path);
  return found == expected_.end() ? inner().status(path, out) : expected_status(found, out);
}

int WrittenOnceFiles::link_status(const std::filesystem::path& path, struct stat& out) {
  const auto found = expected(path);
  return found == expected_.end() ? inner().link_status(path, out) : expected_status(found, out);
}

int WrittenOnceFiles::access(const std::filesystem::path& path, int rights) {
  const auto found = expected(path);
  if (found == expected_.end()) return inner().access(path, rights);
  // Writing is the run's right in its own folder; reading is the template's to give.
  return inner().access(found->second.template_file, rights & ~W_OK);
}

int WrittenOnceFiles::resolve(const std::filesystem::path& path, std::filesystem::path& out) {
  const auto found = expected(path);
  if (found == expected_.end()) return inner().resolve(path, out);
  if (const int error = inner().resolve(folder_of(found->first), out)) return error;
  out /= found->first.filename();
  return 0;
}

int WrittenOnceFiles::list_folder(const std::filesystem::path& folder, std::vector<std::string>& names) {
  if (const int error = inner().list_folder(folder, names)) return error;
  if (expected_.empty()) return 0;
  std::filesystem::path full = folder;
  if (folder.is_relative() && inner().current_folder(full) == 0) full /= folder;
  full = full.lexically_normal();
  if (!full.has_filename()) full = full.parent_path();
  for (const auto& [file, expected] : expected_)
    if (folder_of(file) == full) names.push_back(file.filename().string());
  return 0;
}

int WrittenOnceFiles::attribute_flags(const std::filesystem::path& path, unsigned& flags) {
  // The run's file is new: it has none of the marks its template may carry.
  if (expected(path) != expected_.end()) {
    flags = 0;
    return 0;
  }
  return inner().attribute_flags(path, flags);
}

}  // namespace kelvane
