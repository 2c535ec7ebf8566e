// Building a run folder from a template. Everything here happens inside a
// folder of the run's own, not yet in its place, so no user file is written
// and nothing is flushed file by file.
#include "template_copy.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "durable_replace.h"
#include "posix_file.h"

namespace kelvane {
namespace {

// Folders on the way to a named file, the template's root ("") included.
std::set<std::filesystem::path> folders_of(const std::set<std::filesystem::path>& named) {
  std::set<std::filesystem::path> folders{""};
  for (const std::filesystem::path& file : named)
    for (std::filesystem::path folder = file.parent_path(); !folder.empty(); folder = folder.parent_path())
      folders.insert(folder);
  return folders;
}

void link_to_template(FileSystem& files, const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const int error = files.make_link(from, to)) throw_file_error(error, to, "cannot link to the template from");
}

// The template file opened, with its status; none where it has no content
// to copy (a folder, a FIFO, a device): the check names what it is.
std::unique_ptr<ReadableFile> open_regular(FileSystem& files, const std::filesystem::path& from,
                                           struct stat& status) {
  std::unique_ptr<ReadableFile> source;
  const int error = files.open_for_reading(from, source);
  if (error == EISDIR) return nullptr;
  if (error) throw_file_error(error, from, "cannot open template file");
  status = status_of(*source, from);
  if (!S_ISREG(status.st_mode)) return nullptr;
  return source;
}

struct TemplateWalk {
  FileSystem& files;
  const std::filesystem::path& from;
  const std::filesystem::path& to;
  const std::set<std::filesystem::path>& named;
  std::set<std::filesystem::path> folders;
  std::vector<NamedFile> to_write{};

  void fill(const std::filesystem::path& relative) {
    std::vector<std::string> names;
    if (const int error = files.list_folder(from / relative, names))
      throw_file_error(error, from / relative, "cannot list template folder");
    for (const std::string& each : names) {
      const std::filesystem::path name = relative / each;
      struct stat status {};
      if (named.contains(name) && files.status(from / name, status) == 0 && S_ISREG(status.st_mode)) {
        to_write.push_back({name, status.st_mode & 07777});
      } else if (folders.contains(name) && is_folder(from / name)) {
        make_folder(name);
      } else {
        link_to_template(files, from / name, to / name);
      }
    }
  }

  bool is_folder(const std::filesystem::path& path) const {
    struct stat status {};
    return files.status(path, status) == 0 && S_ISDIR(status.st_mode);
  }

  void make_folder(const std::filesystem::path& name) {
    if (const int error = files.make_folder(to / name, 0700))
      throw_file_error(error, to / name, "cannot create run folder");
    fill(name);
    give_mode(name);
  }

  // The template's mode, given last, and writable by the run: the rewrite
  // puts its temporary file beside the file it changes.
  void give_mode(const std::filesystem::path& name) const {
    struct stat status {};
    int error = files.status(from / name, status);
    if (error == 0) error = files.set_mode(to / name, (status.st_mode & 07777) | S_IRWXU);
    if (error) throw_file_error(error, to / name, "cannot give the template's mode to");
  }
};

}  // namespace

void copy_file_keeping_times(FileSystem& files, const std::filesystem::path& from, const std::filesystem::path& to) {
  struct stat status {};
  const std::unique_ptr<ReadableFile> source = open_regular(files, from, status);
  if (!source) {
    link_to_template(files, from, to);
    return;
  }
  std::unique_ptr<WritableFile> target;
  if (const int failed = files.create_exclusive(to, 0600, target))
    throw_file_error(failed, to, "cannot create run folder file");
  clone_or_copy(files, *source, from, *target, to);
  if (const int failed = target->set_mode(status.st_mode & 07777))
    throw_file_error(failed, to, "cannot give the template's mode to");
  if (const int failed = target->set_times(status.st_atim, status.st_mtim))
    throw_file_error(failed, to, "cannot give the template's times to");
  if (const int failed = target->close()) throw_file_error(failed, to, "cannot write run folder file");
}

std::vector<NamedFile> fill_from_template(FileSystem& files, const std::filesystem::path& template_folder,
                                          const std::filesystem::path& folder,
                                          const std::set<std::filesystem::path>& named) {
  TemplateWalk walk{files, template_folder, folder, named, folders_of(named)};
  walk.fill("");
  walk.give_mode("");
  return std::move(walk.to_write);
}

}  // namespace kelvane
