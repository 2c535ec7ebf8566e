// The in-memory file system of the crash and failure tests.
#include "fault_injecting_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace kelvane::testing {
namespace {

using Kind = FakeNode::Kind;

// The owner every file of the fake has: the running user, who is not root.
constexpr uid_t kUser = 1000;

// An open file holds the node and not its name, so it can still be read after the name was renamed
// or removed. The path serves the descriptions of the steps. It refers to the file system it came
// from, which must outlive it.
class FakeReadableFile : public ReadableFile {
 public:
  FakeReadableFile(FaultInjectingFiles& files, std::filesystem::path path, NodePtr node)
      : files_(files), path_(std::move(path)), node_(std::move(node)) {}

  // Gives what is left when less than `size` remains, and 0 bytes with no error at the end. The
  // position moves on by what was given, and a failed step leaves it where it was.
  int read(char* buffer, std::size_t size, std::size_t& got) override {
    if (const int error = files_.step("read " + path_.string())) return error;
    got = take(buffer, size, offset_);
    offset_ += got;
    return 0;
  }
  // Leaves the reading position alone, so it can be mixed with read() and copy_range without
  // disturbing them.
  int read_at(char* buffer, std::size_t size, std::uint64_t offset, std::size_t& got) override {
    if (const int error = files_.step("read " + path_.string())) return error;
    got = take(buffer, size, static_cast<std::size_t>(offset));
    return 0;
  }
  int status(struct stat& out) override {
    if (const int error = files_.step("stat " + path_.string())) return error;
    files_.fill_status(*node_, out);
    return 0;
  }
  // The next bytes from the reading position, as read() would give them.
  std::string take(std::size_t size) {
    // Held to the size of the data, because substr throws for a start beyond the end.
    const std::size_t from = std::min(offset_, node_->data.size());
    std::string bytes = node_->data.substr(from, size);
    offset_ = from + bytes.size();
    return bytes;
  }
  const std::filesystem::path& path() const { return path_; }
  const NodePtr& node() const { return node_; }

 private:
  // With 10 bytes of data, offset 8 and size 5, `from` is 8 and 2 bytes are copied. An offset of
  // 20 is held to 10 and gives 0 bytes, which the caller sees as the end of the file.
  std::size_t take(char* buffer, std::size_t size, std::size_t offset) const {
    const std::size_t from = std::min(offset, node_->data.size());
    const std::size_t got = std::min(size, node_->data.size() - from);
    std::copy_n(node_->data.data() + from, got, buffer);
    return got;
  }

  FaultInjectingFiles& files_;
  std::filesystem::path path_;
  NodePtr node_;
  std::size_t offset_ = 0;
};

// Writes go to the node's data and reach its flushed part through sync(). The difference between
// the two is what a power loss can take away.
class FakeWritableFile : public WritableFile {
 public:
  FakeWritableFile(FaultInjectingFiles& files, std::filesystem::path path, NodePtr node)
      : files_(files), path_(std::move(path)), node_(std::move(node)) {}

  // Appends to the node's data; there is no writing position. A step that fails comes first and so
  // leaves no part of the bytes behind.
  int write(const char* bytes, std::size_t size) override {
    if (const int error = files_.step("write " + path_.string())) return error;
    node_->data.append(bytes, size);
    return 0;
  }
  int sync() override {
    if (const int error = files_.step("sync " + path_.string())) return error;
    node_->flushed = node_->data;
    return 0;
  }
  // Flushes nothing: data that was not synced before stays unflushed after a close that worked.
  int close() override { return files_.step("close " + path_.string()); }
  // Just a step that can be made to fail. The ids are not kept, and fill_status goes on telling
  // kUser.
  int set_owner(uid_t, gid_t) override { return files_.step("chown " + path_.string()); }
  int set_mode(mode_t mode) override {
    if (const int error = files_.step("chmod " + path_.string())) return error;
    node_->mode = mode & 07777;
    return 0;
  }
  int set_times(const struct timespec& accessed, const struct timespec& modified) override {
    if (const int error = files_.step("set times " + path_.string())) return error;
    node_->accessed = accessed;
    node_->modified = modified;
    return 0;
  }
  // Enters this file's node under another name. For a file from create_unnamed this is how it gets
  // its first name.
  int link_as(const std::filesystem::path& path) override {
    if (const int error = files_.step("link " + path_.string() + " as " + path.string()))
      return error;
    return files_.link(node_, path);
  }
  // Takes no step: copy_range has counted its own before it calls this, and a second one would
  // shift the numbers of the operations after it.
  void append(const std::string& bytes) { node_->data += bytes; }
  const std::filesystem::path& path() const { return path_; }
  const NodePtr& node() const { return node_; }

 private:
  FaultInjectingFiles& files_;
  std::filesystem::path path_;
  NodePtr node_;
};

// Holds a lock for as long as it lives. `path` must be the resolved one that try_lock put into the
// set, or the destructor would erase nothing and the file would stay locked.
class FakeLock : public HeldLock {
 public:
  FakeLock(FaultInjectingFiles& files, std::filesystem::path path)
      : files_(files), path_(std::move(path)) {}
  ~FakeLock() override { files_.unlock(path_); }

 private:
  FaultInjectingFiles& files_;
  std::filesystem::path path_;
};

// Borrowed pointers to the two ends of a copy; the caller keeps the files alive.
struct FilePair {
  FakeReadableFile* reader = nullptr;
  FakeWritableFile* writer = nullptr;
};

// The step of an operation from one open file of the fake to another
// ("copy /a -> /b"); EINVAL for files of another file system.
int step_between(FaultInjectingFiles& files, const std::string& doing, ReadableFile& from, WritableFile& to,
                 FilePair& pair) {
  // Filled in before the step, so that the callers can use the pair once 0 comes back. Files of
  // another kind are turned down before a step is recorded, so they take no number.
  pair = {dynamic_cast<FakeReadableFile*>(&from), dynamic_cast<FakeWritableFile*>(&to)};
  if (!pair.reader || !pair.writer) return EINVAL;
  return files.step(doing + " " + pair.reader->path().string() + " -> " + pair.writer->path().string());
}

// One line for a node, for comparing whole trees. The mode is written in decimal: a folder of mode
// 0700 shows as "folder 448".
std::string description(const FakeNode& node) {
  switch (node.kind) {
    case Kind::kFile: return "file " + node.data;
    case Kind::kFolder: return "folder " + std::to_string(node.mode & 07777);
    case Kind::kLink: return "link " + node.target.string();
  }
  return "";
}

// Adds the entries below `folder` under paths that start with `from`. A link is described by its
// target and not entered, so a link to a folder above cannot make this run in circles.
void describe_below(const FakeTree& tree, const FakeNode& folder, const std::filesystem::path& from,
                    std::map<std::string, std::string>& out) {
  for (const auto& [name, node] : tree.entries_of(folder)) {
    out[(from / name).string()] = description(*node);
    if (node->kind == Kind::kFolder) describe_below(tree, *node, from / name, out);
  }
}

}  // namespace

// Setting up takes no step, so it neither shifts the operation numbers nor meets an injected
// failure. The flush covers the whole tree: changes left unflushed before this call count as on
// disk afterwards.
void FaultInjectingFiles::put(const std::filesystem::path& path, const NodePtr& node) {
  add_folder(path.parent_path());
  Place place;
  if (tree_.find(path, false, place) == 0) tree_.enter(place, node);
  tree_.flush_everything();
}

// Makes the missing folders above first, by calling itself on the parent; those get the default
// mode, not `mode`. The empty path ends this for a relative name.
void FaultInjectingFiles::add_folder(const std::filesystem::path& folder, mode_t mode) {
  if (folder.empty()) return;
  Place place;
  if (tree_.find(folder, true, place) != 0) add_folder(folder.parent_path());
  // Asked again, since the folders above may have been made just now. Something that already has
  // the name stays as it is, with its old mode.
  if (tree_.find(folder, true, place) != 0 || place.node) return;
  tree_.enter(place, tree_.new_node(Kind::kFolder, mode));
  tree_.flush_everything();
}

void FaultInjectingFiles::put_file(const std::filesystem::path& path, const std::string& bytes,
                                   mode_t mode) {
  const NodePtr node = tree_.new_node(Kind::kFile, mode);
  node->data = bytes;
  put(path, node);
}

void FaultInjectingFiles::put_link(const std::filesystem::path& link,
                                   const std::filesystem::path& target) {
  const NodePtr node = tree_.new_node(Kind::kLink, 0777);
  node->target = target;
  put(link, node);
}

// Undoes the flush that put_file made of a file's data while its folder entry stays flushed: a
// name on disk whose content did not get there.
void FaultInjectingFiles::unflush_data(const std::filesystem::path& path) {
  if (const NodePtr node = tree_.node_at(path)) node->flushed.clear();
}

// Follows links and sees the data as a running program would, flushed or not. None for a folder or
// a name that leads nowhere, which tells those from an empty file.
std::optional<std::string> FaultInjectingFiles::bytes_of(const std::filesystem::path& path) const {
  const NodePtr node = tree_.node_at(path);
  if (!node || node->kind != Kind::kFile) return std::nullopt;
  return node->data;
}

std::set<std::string> FaultInjectingFiles::names_in(const std::filesystem::path& folder) const {
  std::set<std::string> names;
  if (const NodePtr node = tree_.node_at(folder); node && node->kind == Kind::kFolder)
    for (const auto& [name, entry] : tree_.entries_of(*node)) names.insert(name);
  return names;
}

std::map<std::string, std::string> FaultInjectingFiles::tree_of(
    const std::filesystem::path& folder) const {
  std::map<std::string, std::string> tree;
  if (const NodePtr node = tree_.node_at(folder); node && node->kind == Kind::kFolder)
    describe_below(tree_, *node, "", tree);
  return tree;
}

// Unlike bytes_of it does not follow a link in the last place, so a link can itself be looked at.
// The result is a copy and does not change with the tree.
std::optional<FakeNode> FaultInjectingFiles::node_of(const std::filesystem::path& path) const {
  Place place;
  if (tree_.find(path, false, place) != 0 || !place.node) return std::nullopt;
  return *place.node;
}

// Numbers count from 1 over the recorded operations. With fail_operation(3, EIO) the first two go
// through, the third returns EIO and the fourth works again. 0 matches no operation.
void FaultInjectingFiles::fail_operation(std::size_t number, int error) {
  fail_at_ = number;
  fail_error_ = error;
}

void FaultInjectingFiles::cut_power_at(std::size_t number) { cut_at_ = number; }

// Locks go with the processes that held them, and both planned faults are disarmed, so that the
// recovery under test runs undisturbed. The record of operations is kept, and so the numbering
// goes on.
void FaultInjectingFiles::restore_power(const PowerLoss& loss) {
  tree_.restore_power(loss);
  locked_.clear();
  power_off_ = false;
  cut_at_ = fail_at_ = 0;
}

void FaultInjectingFiles::before_operation(std::size_t number, std::function<void()> action) {
  action_at_ = number;
  action_ = std::move(action);
}

// Each operation calls this before it changes the tree, so one that fails or meets the power cut
// is recorded but has no effect. The callers must return a result other than 0 at once.
int FaultInjectingFiles::step(const std::string& description) {
  if (action_ && operations_.size() + 1 == action_at_) {
    // Taken first, so that the action's own operations do not start it again.
    const std::function<void()> action = std::exchange(action_, nullptr);
    // Operations made by the action are recorded first and take numbers of their own: if it makes
    // two before operation 5, the operation that set it off becomes number 7.
    action();
  }
  operations_.push_back(description);
  // After the cut the operations fail with EIO instead of throwing again, so cleanup that runs
  // while PowerCut unwinds the stack can still call them.
  if (power_off_) return EIO;
  if (operations_.size() == cut_at_) {
    power_off_ = true;
    throw PowerCut{};
  }
  return operations_.size() == fail_at_ ? fail_error_ : 0;
}

// The unlock is recorded and takes a number, but it is not compared with the planned faults.
void FaultInjectingFiles::unlock(const std::filesystem::path& path) {
  // Not a step: it runs in a destructor, where nothing may be thrown.
  operations_.push_back("unlock " + path.string());
  locked_.erase(path);
}

// Whether an entry may be made or taken away. That is up to the write bit of the folder that holds
// the name, not to the mode of the file. A read-only file system is told first, whatever the
// folder's mode.
int FaultInjectingFiles::may_change(const Place& place) const {
  if (read_only_) return EROFS;
  return (place.folder->mode & S_IWUSR) ? 0 : EACCES;
}

// Cleared first, so that the fields not set here are 0, a folder's size among them. The link count
// of a file is the number of names its node has in the tree, so an unnamed file shows 0 and a hard
// link 2.
void FaultInjectingFiles::fill_status(const FakeNode& node, struct stat& out) const {
  out = {};
  out.st_dev = 1;
  out.st_ino = node.number;
  out.st_uid = out.st_gid = kUser;
  out.st_atim = node.accessed;
  out.st_mtim = node.modified;
  switch (node.kind) {
    case Kind::kFile:
      out.st_mode = S_IFREG | node.mode;
      out.st_size = static_cast<off_t>(node.data.size());
      out.st_nlink = tree_.names_of(node);
      break;
    case Kind::kFolder:
      out.st_mode = S_IFDIR | node.mode;
      out.st_nlink = 2;
      break;
    case Kind::kLink:
      out.st_mode = S_IFLNK | 0777;
      out.st_size = static_cast<off_t>(node.target.string().size());
      out.st_nlink = 1;
      break;
  }
}

int FaultInjectingFiles::open_for_reading(const std::filesystem::path& path,
                                          std::unique_ptr<ReadableFile>& file) {
  if (const int error = step("open " + path.string())) return error;
  return open_file(path, true, file);
}

int FaultInjectingFiles::open_not_following(const std::filesystem::path& path,
                                            std::unique_ptr<ReadableFile>& file) {
  if (const int error = step("open not following " + path.string())) return error;
  return open_file(path, false, file);
}

// Takes no step, as its two callers have each recorded their own. A link can still be in the last
// place when it was not to be followed, and that gives ELOOP, as O_NOFOLLOW does.
int FaultInjectingFiles::open_file(const std::filesystem::path& path, bool follow,
                                   std::unique_ptr<ReadableFile>& file) {
  Place place;
  if (const int error = tree_.find_existing(path, follow, place)) return error;
  if (place.node->kind == Kind::kLink) return ELOOP;
  if (place.node->kind == Kind::kFolder) return EISDIR;
  file = std::make_unique<FakeReadableFile>(*this, path, place.node);
  return 0;
}

int FaultInjectingFiles::create_exclusive(const std::filesystem::path& path, mode_t mode,
                                          std::unique_ptr<WritableFile>& file) {
  if (const int error = step("create " + path.string())) return error;
  const NodePtr node = tree_.new_node(Kind::kFile, mode);
  // The name must be free and the folder writable. On failure the new node is in no folder and
  // goes away with this pointer.
  if (const int error = link(node, path)) return error;
  file = std::make_unique<FakeWritableFile>(*this, path, node);
  return 0;
}

// The node is entered in no folder: it lives through the returned file, and is gone with it unless
// link_as gives it a name. Missing support is told before the folder is looked up.
int FaultInjectingFiles::create_unnamed(const std::filesystem::path& folder, mode_t mode,
                                        std::unique_ptr<WritableFile>& file) {
  if (const int error = step("create unnamed in " + folder.string())) return error;
  if (!unnamed_files_) return EOPNOTSUPP;
  NodePtr at;
  if (const int error = tree_.find_folder(folder, at)) return error;
  if (read_only_) return EROFS;
  if (!(at->mode & S_IWUSR)) return EACCES;
  file = std::make_unique<FakeWritableFile>(*this, folder / "(unnamed)",
                                            tree_.new_node(Kind::kFile, mode));
  return 0;
}

// Gives a node a name that must still be free. It takes no step itself, since creating, linking
// and making folders come here after their own. A node entered under two names is shared, so a
// change of data or mode shows under both.
int FaultInjectingFiles::link(const NodePtr& node, const std::filesystem::path& path) {
  Place place;
  if (const int error = tree_.find_free(path, place)) return error;
  if (const int error = may_change(place)) return error;
  tree_.enter(place, node);
  return 0;
}

// Reads from the reader's position and moves it on, so repeated calls walk through the file. At
// the end `copied` is 0 with no error, which is where a copying loop has to stop.
int FaultInjectingFiles::copy_range(ReadableFile& from, WritableFile& to, std::size_t size,
                                    std::size_t& copied) {
  FilePair pair;
  if (const int error = step_between(*this, "copy", from, to, pair)) return error;
  const std::string bytes = pair.reader->take(size);
  pair.writer->append(bytes);
  copied = bytes.size();
  return 0;
}

// Takes the whole content whatever the reading position is, and replaces what the target held. The
// step comes before the check for support, so a refused clone takes a number too.
int FaultInjectingFiles::clone(ReadableFile& from, WritableFile& to) {
  FilePair pair;
  if (const int error = step_between(*this, "clone", from, to, pair)) return error;
  if (!clones_) return EOPNOTSUPP;
  pair.writer->node()->data = pair.reader->node()->data;
  return 0;
}

int FaultInjectingFiles::copy_attributes(ReadableFile& from, const std::filesystem::path& /*from_path*/,
                                         WritableFile& to, const std::filesystem::path& /*to_path*/,
                                         std::string& details) {
  FilePair pair;
  // The nodes have no extended attributes, so success changes nothing here. What can be tested is
  // how the caller deals with a failure and its words in `details`.
  const int error = step_between(*this, "copy attributes", from, to, pair);
  if (error) details = std::strerror(error);
  return error;
}

int FaultInjectingFiles::copy_permissions(ReadableFile& from, const std::filesystem::path& /*from_path*/,
                                          WritableFile& to, const std::filesystem::path& /*to_path*/,
                                          std::string& details) {
  FilePair pair;
  if (const int error = step_between(*this, "copy permissions", from, to, pair)) {
    details = std::strerror(error);
    return error;
  }
  pair.writer->node()->mode = pair.reader->node()->mode & 07777;
  return 0;
}

// The shared part of both renames; the checks all come before the first change, so a refused
// rename leaves the tree as it was. A link in the last place is itself moved or replaced, not what
// it leads to.
int FaultInjectingFiles::rename_entry(const std::filesystem::path& from,
                                      const std::filesystem::path& to, bool replace) {
  Place source;
  Place target;
  if (const int error = tree_.find_existing(from, false, source)) return error;
  if (const int error = tree_.find(to, false, target)) return error;
  if (target.node && !replace) return EEXIST;
  // Both folders change, the one that loses the name and the one that gains it, so both must allow
  // it. The source's answer is told first.
  if (const int error = may_change(source) ? may_change(source) : may_change(target)) return error;
  const bool folder = source.node->kind == Kind::kFolder;
  // A folder gives way to another folder, and just when it is empty; a file cannot take its place,
  // nor a folder that of a file.
  if (target.node && target.node->kind == Kind::kFolder) {
    if (!folder) return EISDIR;
    if (!tree_.entries_of(*target.node).empty()) return ENOTEMPTY;
  } else if (target.node && folder) {
    return ENOTDIR;
  }
  // Erased before it is entered: if both paths name the same entry, the other order would leave no
  // name at all.
  tree_.erase(source);
  tree_.enter(target, source.node);
  return 0;
}

int FaultInjectingFiles::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const int error = step("rename " + from.string() + " -> " + to.string())) return error;
  return rename_entry(from, to, true);
}

int FaultInjectingFiles::rename_no_replace(const std::filesystem::path& from,
                                           const std::filesystem::path& to) {
  if (const int error = step("rename without replace " + from.string() + " -> " + to.string()))
    return error;
  return rename_entry(from, to, false);
}

// Takes away the name, and for a link the link itself. The node lives on while another name or an
// open file holds it.
int FaultInjectingFiles::remove(const std::filesystem::path& path) {
  if (const int error = step("remove " + path.string())) return error;
  Place place;
  if (const int error = tree_.find_existing(path, false, place)) return error;
  if (place.node->kind == Kind::kFolder) return EISDIR;
  if (const int error = may_change(place)) return error;
  tree_.erase(place);
  return 0;
}

int FaultInjectingFiles::make_folder(const std::filesystem::path& folder, mode_t mode) {
  if (const int error = step("make folder " + folder.string())) return error;
  return link(tree_.new_node(Kind::kFolder, mode & 07777), folder);
}

int FaultInjectingFiles::remove_folder(const std::filesystem::path& folder) {
  if (const int error = step("remove folder " + folder.string())) return error;
  Place place;
  if (const int error = tree_.find_existing(folder, false, place)) return error;
  // The last name is not followed, so a link to a folder is refused here and has to go through
  // remove().
  if (place.node->kind != Kind::kFolder) return ENOTDIR;
  if (!tree_.entries_of(*place.node).empty()) return ENOTEMPTY;
  if (const int error = may_change(place)) return error;
  tree_.erase(place);
  return 0;
}

// A link in the last place is not followed: the new name is given to the link's own node. Folders
// cannot have a second name.
int FaultInjectingFiles::hard_link(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const int error = step("hard link " + from.string() + " as " + to.string())) return error;
  if (!hard_links_) return EPERM;
  Place source;
  if (const int error = tree_.find_existing(from, false, source)) return error;
  if (source.node->kind == Kind::kFolder) return EPERM;
  return link(source.node, to);
}

int FaultInjectingFiles::sync_data(ReadableFile& file) {
  auto* fake = dynamic_cast<FakeReadableFile*>(&file);
  // A file that is not of this fake still takes a step, with "?" for its name, before it is
  // refused with EBADF.
  if (const int error = step("sync data " + (fake ? fake->path().string() : "?"))) return error;
  if (!fake) return EBADF;
  fake->node()->flushed = fake->node()->data;
  return 0;
}

int FaultInjectingFiles::make_link(const std::filesystem::path& target,
                                   const std::filesystem::path& link) {
  if (const int error = step("symlink " + link.string() + " -> " + target.string())) return error;
  const NodePtr node = tree_.new_node(Kind::kLink, 0777);
  node->target = target;
  // The target is stored as given and need not exist; it is looked up when a path goes through the
  // link.
  return this->link(node, link);
}

// Follows links, so the mode changes on the file or folder that one leads to and not on the link.
int FaultInjectingFiles::set_mode(const std::filesystem::path& path, mode_t mode) {
  if (const int error = step("chmod " + path.string())) return error;
  Place place;
  if (const int error = tree_.find_existing(path, true, place)) return error;
  if (read_only_) return EROFS;
  place.node->mode = mode & 07777;
  return 0;
}

// Flushes the names in this one folder, not the data of the files they stand for. A rename from
// one folder to another therefore needs both folders synced, and the content its own sync.
int FaultInjectingFiles::sync_folder(const std::filesystem::path& folder) {
  if (const int error = step("sync folder " + folder.string())) return error;
  NodePtr node;
  if (const int error = tree_.find_folder(folder, node)) return error;
  tree_.flush_folder(*node);
  return 0;
}

int FaultInjectingFiles::stat_place(const std::filesystem::path& path, bool follow,
                                    struct stat& out) {
  Place place;
  if (const int error = tree_.find_existing(path, follow, place)) return error;
  fill_status(*place.node, out);
  // Another device number below a kernel mount, as on a real system, where a mounted file system
  // has its own. The place's resolved path is used, so a link into the mount counts as inside it.
  if (kernel_mount_of(place.path())) out.st_dev = 2;
  return 0;
}

// Climbs from the place to the root and takes the first mount it meets, so the innermost of nested
// mounts wins: with a mount at /proc, /proc/self/status is found after two steps up. The root is
// its own parent, which ends the search.
const std::string* FaultInjectingFiles::kernel_mount_of(const std::filesystem::path& place) const {
  for (std::filesystem::path at = place;; at = at.parent_path()) {
    if (const auto mount = kernel_mounts_.find(at); mount != kernel_mounts_.end())
      return &mount->second;
    if (at == at.parent_path()) return nullptr;
  }
}

int FaultInjectingFiles::kernel_file_system(const std::filesystem::path& path,
                                            std::optional<std::string_view>& name) {
  if (const int error = step("file system of " + path.string())) return error;
  // Cleared before the lookup, so a path that is not there leaves none and not the name from an
  // earlier call.
  name.reset();
  Place place;
  if (const int error = tree_.find_existing(path, true, place)) return error;
  // A view of the text kept in kernel_mounts_, good for as long as that entry stays unchanged.
  if (const std::string* mount = kernel_mount_of(place.path())) name = *mount;
  return 0;
}

int FaultInjectingFiles::status(const std::filesystem::path& path, struct stat& out) {
  if (const int error = step("stat " + path.string())) return error;
  return stat_place(path, true, out);
}

int FaultInjectingFiles::link_status(const std::filesystem::path& path, struct stat& out) {
  if (const int error = step("lstat " + path.string())) return error;
  return stat_place(path, false, out);
}

int FaultInjectingFiles::access(const std::filesystem::path& path, int rights) {
  if (const int error = step("access " + path.string())) return error;
  const NodePtr node = tree_.node_at(path);
  if (!node) return ENOENT;
  if ((rights & W_OK) && read_only_) return EROFS;
  // R_OK, W_OK and X_OK are the bits of rwx.
  const int owner_bits = static_cast<int>((node->mode >> 6) & 7);
  // What was asked for and is not granted. Mode 0644 gives the owner 6, so R_OK | W_OK, also 6,
  // leaves 0, while X_OK, 1, is left over and means EACCES.
  return (rights & ~owner_bits & 7) ? EACCES : 0;
}

int FaultInjectingFiles::name_limits(const std::filesystem::path& folder, NameLimits& out) {
  if (const int error = step("name limits " + folder.string())) return error;
  if (!tree_.node_at(folder)) return ENOENT;
  out = limits_;
  return 0;
}

int FaultInjectingFiles::resolve(const std::filesystem::path& path, std::filesystem::path& out) {
  if (const int error = step("resolve " + path.string())) return error;
  Place place;
  if (const int error = tree_.find_existing(path, true, place)) return error;
  out = place.path();
  return 0;
}

int FaultInjectingFiles::read_link(const std::filesystem::path& path, std::filesystem::path& out) {
  if (const int error = step("readlink " + path.string())) return error;
  Place place;
  if (const int error = tree_.find_existing(path, false, place)) return error;
  if (place.node->kind != Kind::kLink) return EINVAL;
  // The target as it was stored, relative or not; resolve() is the one that follows it.
  out = place.node->target;
  return 0;
}

int FaultInjectingFiles::current_folder(std::filesystem::path& out) {
  if (const int error = step("current folder")) return error;
  // The tree keeps the current folder as a node, and its path is worked out at each call. It is
  // thus right after a folder above was renamed, and ENOENT once the folder was removed.
  const std::optional<std::filesystem::path> path = tree_.path_of(tree_.current());
  if (!path) return ENOENT;
  out = *path;
  return 0;
}

int FaultInjectingFiles::change_folder(const std::filesystem::path& folder) {
  if (const int error = step("change folder " + folder.string())) return error;
  NodePtr node;
  if (const int error = tree_.find_folder(folder, node)) return error;
  tree_.set_current(node);
  return 0;
}

int FaultInjectingFiles::list_folder(const std::filesystem::path& folder,
                                     std::vector<std::string>& names) {
  if (const int error = step("list " + folder.string())) return error;
  NodePtr node;
  if (const int error = tree_.find_folder(folder, node)) return error;
  // As for the owner, who is not root: a folder without the read bit is not listed.
  if ((node->mode & S_IRUSR) == 0) return EACCES;
  // Added to what `names` already holds; it is not cleared first.
  for (const auto& [name, entry] : tree_.entries_of(*node)) names.push_back(name);
  return 0;
}

int FaultInjectingFiles::try_lock(const std::filesystem::path& path,
                                  std::unique_ptr<HeldLock>& lock) {
  if (const int error = step("lock " + path.string())) return error;
  Place place;
  if (const int error = tree_.find_existing(path, true, place)) return error;
  // Locks are kept by resolved path, so a file reached through a link and by its own name has one
  // lock between them. A second try is told EWOULDBLOCK at once instead of waiting.
  if (!locked_.insert(place.path()).second) return EWOULDBLOCK;
  lock = std::make_unique<FakeLock>(*this, place.path());
  return 0;
}

}  // namespace kelvane::testing
