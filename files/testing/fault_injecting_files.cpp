// The in-memory file system of the crash and failure tests.
#include "fault_injecting_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace kelvane::testing {
namespace {

using Inode = FaultInjectingFiles::Inode;

class FakeReadableFile : public ReadableFile {
 public:
  FakeReadableFile(FaultInjectingFiles& files, std::filesystem::path path,
                   std::shared_ptr<Inode> inode)
      : files_(files), path_(std::move(path)), inode_(std::move(inode)) {}

  int read(char* buffer, std::size_t size, std::size_t& got) override {
    if (const int error = files_.step("read " + path_.string())) return error;
    got = std::min(size, inode_->data.size() - std::min(offset_, inode_->data.size()));
    std::memcpy(buffer, inode_->data.data() + offset_, got);
    offset_ += got;
    return 0;
  }
  int read_at(char* buffer, std::size_t size, std::uint64_t offset, std::size_t& got) override {
    if (const int error = files_.step("read " + path_.string())) return error;
    const std::size_t from = std::min<std::size_t>(offset, inode_->data.size());
    got = std::min(size, inode_->data.size() - from);
    std::memcpy(buffer, inode_->data.data() + from, got);
    return 0;
  }
  int status(struct stat& out) override {
    if (const int error = files_.step("stat " + path_.string())) return error;
    out = {};
    out.st_mode = S_IFREG | inode_->mode;
    out.st_size = static_cast<off_t>(inode_->data.size());
    out.st_ino = inode_->number;
    out.st_nlink = 1;
    return 0;
  }
  // The next bytes from the reading position, as read() would give them.
  std::string take(std::size_t size) {
    const std::size_t from = std::min(offset_, inode_->data.size());
    std::string bytes = inode_->data.substr(from, size);
    offset_ = from + bytes.size();
    return bytes;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  FaultInjectingFiles& files_;
  std::filesystem::path path_;
  std::shared_ptr<Inode> inode_;
  std::size_t offset_ = 0;
};

class FakeWritableFile : public WritableFile {
 public:
  FakeWritableFile(FaultInjectingFiles& files, std::filesystem::path path,
                   std::shared_ptr<Inode> inode)
      : files_(files), path_(std::move(path)), inode_(std::move(inode)) {}

  int write(const char* bytes, std::size_t size) override {
    if (const int error = files_.step("write " + path_.string())) return error;
    inode_->data.append(bytes, size);
    return 0;
  }
  int sync() override {
    if (const int error = files_.step("sync " + path_.string())) return error;
    inode_->flushed = inode_->data;
    return 0;
  }
  int close() override { return files_.step("close " + path_.string()); }
  int set_owner(uid_t, gid_t) override { return files_.step("chown " + path_.string()); }
  int set_mode(mode_t mode) override {
    if (const int error = files_.step("chmod " + path_.string())) return error;
    inode_->mode = mode;
    return 0;
  }
  int link_as(const std::filesystem::path& path) override {
    if (const int error = files_.step("link " + path_.string() + " as " + path.string()))
      return error;
    return files_.link(inode_, path);
  }
  void append(const std::string& bytes) { inode_->data += bytes; }
  const std::filesystem::path& path() const { return path_; }

 private:
  FaultInjectingFiles& files_;
  std::filesystem::path path_;
  std::shared_ptr<Inode> inode_;
};

class FakeLock : public HeldLock {
 public:
  FakeLock(FaultInjectingFiles& files, std::filesystem::path path)
      : files_(files), path_(std::move(path)) {}
  ~FakeLock() override { files_.unlock(path_); }

 private:
  FaultInjectingFiles& files_;
  std::filesystem::path path_;
};

}  // namespace

void FaultInjectingFiles::add_folder(const std::filesystem::path& folder) {
  folders_.insert(folder);
}

void FaultInjectingFiles::put_file(const std::filesystem::path& path, const std::string& bytes) {
  auto inode = std::make_shared<Inode>();
  inode->data = inode->flushed = bytes;
  inode->number = next_inode_++;
  names_[path] = flushed_names_[path] = inode;
}

std::optional<std::string> FaultInjectingFiles::bytes_of(const std::filesystem::path& path) const {
  const auto found = names_.find(path);
  if (found == names_.end()) return std::nullopt;
  return found->second->data;
}

std::set<std::string> FaultInjectingFiles::names_in(const std::filesystem::path& folder) const {
  std::set<std::string> names;
  for (const auto& [path, inode] : names_)
    if (path.parent_path() == folder) names.insert(path.filename().string());
  return names;
}

void FaultInjectingFiles::fail_operation(std::size_t number, int error) {
  fail_at_ = number;
  fail_error_ = error;
}

void FaultInjectingFiles::cut_power_at(std::size_t number) { cut_at_ = number; }

void FaultInjectingFiles::restore_power(const PowerLoss& loss) {
  Names kept = flushed_names_;
  for (const std::filesystem::path& name : loss.keep_unflushed_entries) {
    const auto current = names_.find(name);
    if (current == names_.end()) {
      kept.erase(name);
    } else {
      kept[name] = current->second;
    }
  }
  for (auto& [path, inode] : kept) {
    if (loss.keep_unflushed_data) inode->flushed = inode->data;
    inode->data = inode->flushed;
  }
  names_ = flushed_names_ = kept;
  locked_.clear();
  power_off_ = false;
  cut_at_ = fail_at_ = 0;
}

void FaultInjectingFiles::before_operation(std::size_t number, std::function<void()> action) {
  action_at_ = number;
  action_ = std::move(action);
}

int FaultInjectingFiles::step(const std::string& description) {
  if (action_ && operations_.size() + 1 == action_at_) {
    // Taken first, so that the action's own operations do not start it again.
    const std::function<void()> action = std::exchange(action_, nullptr);
    action();
  }
  operations_.push_back(description);
  if (power_off_) return EIO;
  if (operations_.size() == cut_at_) {
    power_off_ = true;
    throw PowerCut{};
  }
  return operations_.size() == fail_at_ ? fail_error_ : 0;
}

void FaultInjectingFiles::unlock(const std::filesystem::path& path) {
  // Not a step: it runs in a destructor, where nothing may be thrown.
  operations_.push_back("unlock " + path.string());
  locked_.erase(path);
}

int FaultInjectingFiles::open_for_reading(const std::filesystem::path& path,
                                          std::unique_ptr<ReadableFile>& file) {
  if (const int error = step("open " + path.string())) return error;
  if (folders_.count(path)) return EISDIR;
  const auto found = names_.find(path);
  if (found == names_.end()) return ENOENT;
  file = std::make_unique<FakeReadableFile>(*this, path, found->second);
  return 0;
}

int FaultInjectingFiles::create_exclusive(const std::filesystem::path& path, mode_t mode,
                                          std::unique_ptr<WritableFile>& file) {
  if (const int error = step("create " + path.string())) return error;
  if (!folders_.count(path.parent_path())) return ENOENT;
  if (names_.count(path) || folders_.count(path)) return EEXIST;
  auto inode = std::make_shared<Inode>();
  inode->mode = mode;
  inode->number = next_inode_++;
  names_[path] = inode;
  file = std::make_unique<FakeWritableFile>(*this, path, inode);
  return 0;
}

int FaultInjectingFiles::create_unnamed(const std::filesystem::path& folder, mode_t mode,
                                        std::unique_ptr<WritableFile>& file) {
  if (const int error = step("create unnamed in " + folder.string())) return error;
  if (!unnamed_files_) return EOPNOTSUPP;
  if (!folders_.count(folder)) return ENOENT;
  auto inode = std::make_shared<Inode>();
  inode->mode = mode;
  inode->number = next_inode_++;
  file = std::make_unique<FakeWritableFile>(*this, folder / "(unnamed)", inode);
  return 0;
}

int FaultInjectingFiles::link(const std::shared_ptr<Inode>& inode,
                              const std::filesystem::path& path) {
  if (!folders_.count(path.parent_path())) return ENOENT;
  if (names_.count(path) || folders_.count(path)) return EEXIST;
  names_[path] = inode;
  return 0;
}

int FaultInjectingFiles::open_not_following(const std::filesystem::path& path,
                                            std::unique_ptr<ReadableFile>& file) {
  // No symbolic links here: only the real file system has them.
  return open_for_reading(path, file);
}

int FaultInjectingFiles::copy_range(ReadableFile& from, WritableFile& to, std::size_t size,
                                    std::size_t& copied) {
  auto* reader = dynamic_cast<FakeReadableFile*>(&from);
  auto* writer = dynamic_cast<FakeWritableFile*>(&to);
  if (!reader || !writer) return EINVAL;
  if (const int error =
          step("copy " + reader->path().string() + " -> " + writer->path().string()))
    return error;
  const std::string bytes = reader->take(size);
  writer->append(bytes);
  copied = bytes.size();
  return 0;
}

int FaultInjectingFiles::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const int error = step("rename " + from.string() + " -> " + to.string())) return error;
  const auto found = names_.find(from);
  if (found == names_.end()) return ENOENT;
  if (folders_.count(to)) return EISDIR;
  const std::shared_ptr<Inode> inode = found->second;
  names_.erase(found);
  names_[to] = inode;
  return 0;
}

int FaultInjectingFiles::remove(const std::filesystem::path& path) {
  if (const int error = step("remove " + path.string())) return error;
  return names_.erase(path) ? 0 : ENOENT;
}

int FaultInjectingFiles::sync_folder(const std::filesystem::path& folder) {
  if (const int error = step("sync folder " + folder.string())) return error;
  for (auto it = flushed_names_.begin(); it != flushed_names_.end();) {
    it = it->first.parent_path() == folder ? flushed_names_.erase(it) : std::next(it);
  }
  for (const auto& [path, inode] : names_)
    if (path.parent_path() == folder) flushed_names_[path] = inode;
  return 0;
}

void FaultInjectingFiles::fill_status(const std::filesystem::path& path, struct stat& out) const {
  out = {};
  out.st_nlink = 1;
  if (folders_.count(path)) {
    out.st_mode = S_IFDIR | 0755;
    return;
  }
  const Inode& inode = *names_.at(path);
  out.st_mode = S_IFREG | inode.mode;
  out.st_size = static_cast<off_t>(inode.data.size());
  out.st_ino = inode.number;
}

int FaultInjectingFiles::status(const std::filesystem::path& path, struct stat& out) {
  if (const int error = step("stat " + path.string())) return error;
  if (!folders_.count(path) && !names_.count(path)) return ENOENT;
  fill_status(path, out);
  return 0;
}

int FaultInjectingFiles::link_status(const std::filesystem::path& path, struct stat& out) {
  if (const int error = step("lstat " + path.string())) return error;
  if (!folders_.count(path) && !names_.count(path)) return ENOENT;
  fill_status(path, out);
  return 0;
}

int FaultInjectingFiles::list_folder(const std::filesystem::path& folder,
                                     std::vector<std::string>& names) {
  if (const int error = step("list " + folder.string())) return error;
  if (!folders_.count(folder)) return ENOENT;
  for (const std::string& name : names_in(folder)) names.push_back(name);
  return 0;
}

int FaultInjectingFiles::try_lock(const std::filesystem::path& path,
                                  std::unique_ptr<HeldLock>& lock) {
  if (const int error = step("lock " + path.string())) return error;
  if (!folders_.count(path) && !names_.count(path)) return ENOENT;
  if (!locked_.insert(path).second) return EWOULDBLOCK;
  lock = std::make_unique<FakeLock>(*this, path);
  return 0;
}

}  // namespace kelvane::testing
