// For tests: an in-memory file system that records every operation, fails
// the one it is told to fail, and loses power at any chosen operation,
// keeping afterwards only what had been flushed to disk (file data by a file
// flush, folder entries by a flush of their folder) and whatever unflushed
// part the test chooses to let survive. It has folders, symbolic links and
// a current folder, and judges rights as for a user who owns every file
// (not root): the owner's bits decide, and a read-only file system refuses
// every change.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fake_tree.h"
#include "file_system.h"

namespace kelvane::testing {

// Thrown by the operation at which the power goes.
struct PowerCut {};

class FaultInjectingFiles : public FileSystem {
 public:
  // What the tests set up, as if made and flushed long ago; the folders
  // above are made as needed. No operation is recorded.
  void add_folder(const std::filesystem::path& folder, mode_t mode = 0755);
  void put_file(const std::filesystem::path& path, const std::string& bytes, mode_t mode = 0644);
  void put_link(const std::filesystem::path& link, const std::filesystem::path& target);
  // The file's data as if just written: none of it on disk yet.
  void unflush_data(const std::filesystem::path& path);

  // What is there now, links followed; no operation is recorded.
  std::optional<std::string> bytes_of(const std::filesystem::path& path) const;
  std::set<std::string> names_in(const std::filesystem::path& folder) const;
  // Every entry below `folder` by its path from there: "file <bytes>",
  // "folder <mode>" or "link <target>"; links are not followed.
  std::map<std::string, std::string> tree_of(const std::filesystem::path& folder) const;
  std::optional<FakeNode> node_of(const std::filesystem::path& path) const;

  // Every operation so far, in words ("rename /d/a -> /d/b"), counted from 1.
  const std::vector<std::string>& operations() const { return operations_; }
  // Operation `number` fails with `error` and does nothing.
  void fail_operation(std::size_t number, int error);
  // The power goes at operation `number`: it throws PowerCut, and every
  // later one does nothing and fails with EIO.
  void cut_power_at(std::size_t number);
  // The power is back: the files as the disk kept them, the root the
  // current folder.
  void restore_power(const PowerLoss& loss);
  // Just before operation `number` is made, `action` runs (another run
  // reaching the same files, say); its own operations are counted too.
  void before_operation(std::size_t number, std::function<void()> action);
  // Whether files without a name (O_TMPFILE) can be made; they can unless
  // told otherwise.
  void allow_unnamed_files(bool allowed) { unnamed_files_ = allowed; }
  // Whether files can share blocks (clone); they can unless told otherwise.
  void allow_clones(bool allowed) { clones_ = allowed; }
  // Whether a file can have a second name (hard_link); it can unless told
  // otherwise, else EPERM, as on file systems without hard links.
  void allow_hard_links(bool allowed) { hard_links_ = allowed; }
  void set_read_only(bool read_only) { read_only_ = read_only; }
  // The inode flags every file reports (FS_IOC_GETFLAGS), as chattr sets them.
  void set_attribute_flags(unsigned flags) { attribute_flags_ = flags; }
  int attribute_flags(const std::filesystem::path& /*path*/, unsigned& flags) override {
    flags = attribute_flags_;
    return 0;
  }
  void set_name_limits(const NameLimits& limits) { limits_ = limits; }
  // `folder` and everything below it lie on the kernel's file system `name`
  // ("proc", "sysfs"), a device of its own; every other name of the fake on
  // a file system of ordinary files.
  void mount_kernel_file_system(const std::filesystem::path& folder, std::string name) {
    kernel_mounts_[folder] = std::move(name);
  }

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
  int kernel_file_system(const std::filesystem::path& path, std::optional<std::string_view>& name) override;
  int resolve(const std::filesystem::path& path, std::filesystem::path& out) override;
  int read_link(const std::filesystem::path& path, std::filesystem::path& out) override;
  int current_folder(std::filesystem::path& out) override;
  int change_folder(const std::filesystem::path& folder) override;
  int list_folder(const std::filesystem::path& folder, std::vector<std::string>& names) override;
  int try_lock(const std::filesystem::path& path, std::unique_ptr<HeldLock>& lock) override;

  // For the fake's open files and locks.
  // Records the operation; 0, or the error it is to fail with.
  int step(const std::string& description);
  void unlock(const std::filesystem::path& path);
  // Names `node` as link(2) would: EEXIST where the name is taken, EACCES or
  // EROFS where the folder may not change.
  int link(const NodePtr& node, const std::filesystem::path& path);
  void fill_status(const FakeNode& node, struct stat& out) const;

 private:
  // 0 where the running user may add and remove names in the place's folder.
  int may_change(const Place& place) const;
  int open_file(const std::filesystem::path& path, bool follow, std::unique_ptr<ReadableFile>& file);
  int stat_place(const std::filesystem::path& path, bool follow, struct stat& out);
  int rename_entry(const std::filesystem::path& from, const std::filesystem::path& to, bool replace);
  void put(const std::filesystem::path& path, const NodePtr& node);
  // The kernel's file system that the place (absolute, links resolved) is on.
  const std::string* kernel_mount_of(const std::filesystem::path& place) const;

  FakeTree tree_;
  std::set<std::filesystem::path> locked_;
  std::vector<std::string> operations_;
  std::size_t fail_at_ = 0;
  int fail_error_ = 0;
  std::size_t cut_at_ = 0;
  std::size_t action_at_ = 0;
  std::function<void()> action_;
  bool unnamed_files_ = true;
  bool clones_ = true;
  bool hard_links_ = true;
  bool read_only_ = false;
  unsigned attribute_flags_ = 0;
  bool power_off_ = false;
  NameLimits limits_{255, 4096};
  std::map<std::filesystem::path, std::string> kernel_mounts_;
};

}  // namespace kelvane::testing
