// Building, resuming and placing a run folder.
#include "run_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>

#include "file_errors.h"
#include "manifest.h"
#include "parameter_path.h"
#include "posix_file.h"
#include "printable_text.h"
#include "template_copy.h"

namespace kelvane {
namespace {

std::string quoted(const std::filesystem::path& path) { return "\"" + escape_control_bytes(path.string()) + "\""; }

std::filesystem::path template_of(const std::filesystem::path& given) {
  std::error_code error;
  std::filesystem::path found = std::filesystem::canonical(given, error);
  if (error)
    throw RunFolderError("--from=" + escape_control_bytes(given.string()) +
                         ": the template folder cannot be found: " + error.message());
  if (!std::filesystem::is_directory(found, error))
    throw RunFolderError("--from=" + escape_control_bytes(given.string()) + ": the template is not a folder");
  return found;
}

// "runs/7/" names the folder "runs/7".
std::filesystem::path run_folder_of(const std::filesystem::path& given) {
  std::filesystem::path folder = std::filesystem::absolute(given).lexically_normal();
  if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path()) folder = folder.parent_path();
  return folder;
}

bool inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const std::filesystem::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// The folder the run folder goes in, with its links resolved, so that a run
// folder inside the template is seen whichever way it is named.
std::filesystem::path parent_of(const std::filesystem::path& run_folder) {
  std::error_code error;
  return std::filesystem::weakly_canonical(run_folder.parent_path(), error);
}

}  // namespace

std::optional<std::filesystem::path> run_folder_asked(const std::vector<std::string>& folders,
                                                      const std::vector<std::string>& arguments) {
  const bool from = std::any_of(arguments.begin(), arguments.end(),
                                [](const std::string& argument) {
                                  return argument == "--from" || argument.starts_with("--from=");
                                });
  if (!from) return std::nullopt;
  if (folders.empty())
    throw RunFolderError("--from needs -C DIR: the run folder to build from the template (it must not exist yet)");
  std::filesystem::path folder;
  for (const std::string& each : folders) folder /= each;
  return folder;
}

std::vector<std::filesystem::path> names_inside_run_folder(const std::vector<FileRows>& files) {
  std::vector<std::filesystem::path> names;
  for (const FileRows& file : files) {
    if (file.fname.empty()) continue;  // the check names it
    const std::filesystem::path name = parameter_file_path(file.fname).lexically_normal();
    if (name.is_absolute() || name.empty() || *name.begin() == "..")
      throw RunFolderError("\"" + escape_control_bytes(file.fname) +
                           "\" is outside the run folder: with --from, the table names the run folder's "
                           "own files, relative to it");
    names.push_back(name);
  }
  return names;
}

RunFolderBuild::RunFolderBuild(const std::filesystem::path& template_folder, const std::filesystem::path& run_folder)
    : template_folder_(template_of(template_folder)), given_(run_folder), run_folder_(run_folder_of(run_folder)) {
  if (inside(parent_of(run_folder_) / run_folder_.filename(), template_folder_) ||
      run_folder_ == template_folder_)
    throw RunFolderError("run folder " + quoted(run_folder_) + " is inside the template " +
                         quoted(template_folder_) + ": each run's folder goes beside the template");
  start_folder_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (start_folder_ < 0) throw_file_error(errno, ".", "cannot open the starting folder");
}

RunFolderBuild::~RunFolderBuild() {
  // Out of the temporary folder first: a folder in use can still be removed
  // on Linux, but the run should not end inside a folder that is gone.
  if (start_folder_ >= 0) {
    (void)::fchdir(start_folder_);
    ::close(start_folder_);
  }
  if (!placed_ && !temporary_.empty()) {
    // remove_all takes links away without following them: the template stays.
    std::error_code ignored;
    std::filesystem::remove_all(temporary_, ignored);
  }
}

bool RunFolderBuild::already_done(const std::vector<FileRows>& files,
                                  const std::optional<std::string>& run_id) const {
  struct stat status {};
  if (::lstat(run_folder_.c_str(), &status) != 0) {
    if (errno == ENOENT) return false;
    throw_file_error(errno, run_folder_, "cannot examine run folder");
  }
  const std::string run = run_id ? "run " + *run_id : "this run";
  if (!S_ISDIR(status.st_mode))
    throw RunFolderError(quoted(run_folder_) + " exists and is not a folder; it is left as it is");
  const std::optional<ManifestRun> done = read_manifest_run(run_folder_ / kManifestFileName);
  if (!done)
    throw RunFolderError(quoted(run_folder_) + " exists and holds no manifest of a finished run; it is left as it "
                         "is (remove it to run " + (run_id ? "run " + *run_id : "again") + " there)");
  if (done->run_id != run_id || done->rows_sha256 != rows_digest(files))
    throw RunFolderError(quoted(run_folder_) + " holds a finished run with other rows than " + run +
                         "; it is left as it is (remove it, or choose another folder)");
  return true;
}

void RunFolderBuild::build(const std::vector<FileRows>& files) {
  const std::vector<std::filesystem::path> names = names_inside_run_folder(files);
  std::error_code error;
  std::filesystem::create_directories(run_folder_.parent_path(), error);
  if (error) throw_file_error(error.value(), run_folder_.parent_path(), "cannot create the folder of the run folder");
  // Beside the run folder, so that the final rename stays on one file system.
  std::string pattern = (run_folder_.parent_path() / ("." + run_folder_.filename().string() + ".kelvane-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw_file_error(errno, run_folder_, "cannot create a temporary folder for");
  temporary_ = pattern;
  read_only_copies_ = fill_from_template(template_folder_, temporary_, {names.begin(), names.end()});
  if (::chdir(temporary_.c_str()) != 0) throw_file_error(errno, temporary_, "cannot change to the run folder");
}

void RunFolderBuild::place() {
  // The copies are the run's own; done, they read as the template's did.
  give_modes_back(temporary_, read_only_copies_);
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, run_folder_.c_str(), RENAME_NOREPLACE) != 0) {
    const int code = errno;
    if (code == EEXIST || code == ENOTEMPTY)
      throw RunFolderError(quoted(run_folder_) + " appeared while this run went on (another run of the same "
                           "folder?); it is left as it is, and this run's folder is removed");
    throw_file_error(code, run_folder_, "cannot rename the finished run into place as");
  }
  placed_ = true;
  // The rename survives a power loss only once its folder is flushed.
  const UniqueFd parent(::open(run_folder_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.get() >= 0) (void)::fsync(parent.get());
}

}  // namespace kelvane
