// Building a run folder from a template. Everything here happens inside a
// folder of the run's own, not yet in its place, so no user file is written:
// the calls go straight to the system.
#include "template_copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "posix_file.h"

namespace kelvane {
namespace {

// The kernel copies within one file system, and shares the blocks where the
// file system can; 0 when it copied all, else the errno that says to copy
// by hand (another file system, or no support).
int copy_in_kernel(int from, int to, off_t size) {
  off_t copied = 0;
  while (copied < size) {
    const ssize_t done = ::copy_file_range(from, nullptr, to, nullptr, static_cast<std::size_t>(size - copied), 0);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return errno;
    if (done == 0) break;  // the file shrank meanwhile
    copied += done;
  }
  return 0;
}

void copy_by_hand(int from, int to, const std::filesystem::path& source, const std::filesystem::path& target) {
  std::vector<char> buffer(1 << 20);
  std::uint64_t offset = 0;
  for (;;) {
    std::size_t got = 0;
    if (const int error = read_at(from, buffer.data(), buffer.size(), offset, got))
      throw_file_error(error, source, "cannot read template file");
    if (got == 0) return;
    if (const int error = write_all(to, buffer.data(), got))
      throw_file_error(error, target, "cannot write run folder file");
    offset += got;
  }
}

// Folders on the way to a copied file, the template's root ("") included.
std::set<std::filesystem::path> folders_of(const std::set<std::filesystem::path>& copied) {
  std::set<std::filesystem::path> folders{""};
  for (const std::filesystem::path& file : copied)
    for (std::filesystem::path folder = file.parent_path(); !folder.empty(); folder = folder.parent_path())
      folders.insert(folder);
  return folders;
}

bool is_folder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

struct TemplateWalk {
  const std::filesystem::path& from;
  const std::filesystem::path& to;
  const std::set<std::filesystem::path>& copied;
  std::set<std::filesystem::path> folders;
  KeptModes read_only{};

  void fill(const std::filesystem::path& relative) {
    std::error_code error;
    std::filesystem::directory_iterator entries(from / relative, error);
    if (error) throw_file_error(error.value(), from / relative, "cannot list template folder");
    for (const std::filesystem::directory_entry& entry : entries) {
      const std::filesystem::path name = relative / entry.path().filename();
      if (copied.contains(name)) {
        copy_file_keeping_times(from / name, to / name);
        writable_for_the_run(name);
      } else if (folders.contains(name) && is_folder(from / name)) {
        make_folder(name);
      } else if (::symlink((from / name).c_str(), (to / name).c_str()) != 0) {
        throw_file_error(errno, to / name, "cannot link to the template from");
      }
    }
  }

  void make_folder(const std::filesystem::path& name) {
    if (::mkdir((to / name).c_str(), 0700) != 0) throw_file_error(errno, to / name, "cannot create run folder");
    fill(name);
    give_mode(name);
  }

  void writable_for_the_run(const std::filesystem::path& name) {
    struct stat status {};
    if (::lstat((to / name).c_str(), &status) != 0 || !S_ISREG(status.st_mode) || (status.st_mode & S_IWUSR) != 0)
      return;
    if (::chmod((to / name).c_str(), (status.st_mode & 07777) | S_IWUSR) != 0)
      throw_file_error(errno, to / name, "cannot let the run write its copy");
    read_only.emplace_back(name, status.st_mode & 07777);
  }

  // The template's mode, given last, and writable by the run: the rewrite
  // puts its temporary file beside the file it changes.
  void give_mode(const std::filesystem::path& name) const {
    struct stat status {};
    if (::stat((from / name).c_str(), &status) != 0 ||
        ::chmod((to / name).c_str(), (status.st_mode & 07777) | S_IRWXU) != 0)
      throw_file_error(errno, to / name, "cannot give the template's mode to");
  }
};

}  // namespace

void copy_file_keeping_times(const std::filesystem::path& from, const std::filesystem::path& to) {
  const UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (source.get() < 0) throw_file_error(errno, from, "cannot open template file");
  struct stat status {};
  if (::fstat(source.get(), &status) != 0) throw_file_error(errno, from, "cannot examine template file");
  // A FIFO or a device has no content to copy; the check names what it is.
  if (!S_ISREG(status.st_mode)) {
    if (::symlink(from.c_str(), to.c_str()) != 0) throw_file_error(errno, to, "cannot link to the template from");
    return;
  }
  UniqueFd target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (target.get() < 0) throw_file_error(errno, to, "cannot create run folder file");
  if (::ioctl(target.get(), FICLONE, source.get()) != 0 &&
      copy_in_kernel(source.get(), target.get(), status.st_size) != 0) {
    // A partial kernel copy is written over from the start.
    if (::ftruncate(target.get(), 0) != 0 || ::lseek(target.get(), 0, SEEK_SET) != 0)
      throw_file_error(errno, to, "cannot write run folder file");
    copy_by_hand(source.get(), target.get(), from, to);
  }
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  if (::fchmod(target.get(), status.st_mode & 07777) != 0 || ::futimens(target.get(), times) != 0)
    throw_file_error(errno, to, "cannot give the template's mode and times to");
  if (const int error = target.close()) throw_file_error(error, to, "cannot write run folder file");
}

KeptModes fill_from_template(const std::filesystem::path& template_folder, const std::filesystem::path& folder,
                             const std::set<std::filesystem::path>& copied) {
  TemplateWalk walk{template_folder, folder, copied, folders_of(copied)};
  walk.fill("");
  walk.give_mode("");
  return std::move(walk.read_only);
}

void give_modes_back(const std::filesystem::path& folder, const KeptModes& modes) {
  for (const auto& [name, mode] : modes)
    if (::chmod((folder / name).c_str(), mode) != 0)
      throw_file_error(errno, folder / name, "cannot give the template's mode back to");
}

}  // namespace kelvane
