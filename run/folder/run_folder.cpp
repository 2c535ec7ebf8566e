// Building, resuming and placing a run folder.
#include "run_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>

#include "build_lock.h"
#include "file_errors.h"
#include "folder_tree.h"
#include "manifest.h"
#include "parameter_path.h"
#include "posix_file.h"
#include "printable_text.h"
#include "resume_check.h"
#include "template_copy.h"
#include "template_record.h"

namespace kelvane {
namespace {

std::filesystem::path template_of(FileSystem& files, const std::filesystem::path& given) {
  std::filesystem::path found;
  if (const int error = files.resolve(given, found))
    throw RunFolderError("--from=" + escape_control_bytes(given.string()) +
                         ": the template folder cannot be found: " + std::system_category().message(error));
  struct stat status {};
  if (files.status(found, status) != 0 || !S_ISDIR(status.st_mode))
    throw RunFolderError("--from=" + escape_control_bytes(given.string()) + ": the template is not a folder");
  return found;
}

// "runs/7/" names the folder "runs/7".
std::filesystem::path run_folder_of(FileSystem& files, const std::filesystem::path& given) {
  const std::optional<std::filesystem::path> full = full_path(files, given);
  if (!full)
    throw RunFolderError("-C " + escape_control_bytes(given.string()) +
                         ": the current folder, where a relative run folder starts, cannot be found");
  std::filesystem::path folder = *full;
  if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path()) folder = folder.parent_path();
  return folder;
}

bool inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const std::filesystem::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// `path` (absolute) with the links of the part that exists resolved.
std::filesystem::path resolved_where_there(FileSystem& files, const std::filesystem::path& path) {
  std::filesystem::path found;
  if (files.resolve(path, found) == 0) return found;
  if (!path.has_relative_path()) return path;
  return resolved_where_there(files, path.parent_path()) / path.filename();
}

// The folder the run folder goes in, with its links resolved, so that a run
// folder inside the template is seen whichever way it is named.
std::filesystem::path parent_of(FileSystem& files, const std::filesystem::path& run_folder) {
  return resolved_where_there(files, run_folder.parent_path());
}

}  // namespace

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

RunFolderBuild::RunFolderBuild(const std::filesystem::path& template_folder, const std::filesystem::path& run_folder,
                               FileSystem& files, WrittenOnceFiles* run_files)
    : files_(files),
      own_run_files_(run_files ? nullptr : std::make_unique<WrittenOnceFiles>(files)),
      run_files_(run_files ? run_files : own_run_files_.get()),
      template_folder_(template_of(files, template_folder)),
      given_(run_folder),
      run_folder_(run_folder_of(files, run_folder)) {
  if (inside(parent_of(files_, run_folder_) / run_folder_.filename(), template_folder_) ||
      run_folder_ == template_folder_)
    throw RunFolderError("run folder " + quoted(run_folder_.string()) + " is inside the template " +
                         quoted(template_folder_.string()) + ": each run's folder goes beside the template",
                         run_folder_);
  if (const int error = files_.current_folder(start_folder_))
    throw_file_error(error, ".", "cannot find the starting folder");
}

RunFolderBuild::~RunFolderBuild() {
  run_files_->forget();
  try {
    // Out of the temporary folder first: a folder in use can still be
    // removed on Linux, but the run should not end inside a folder that is gone.
    if (entered_) (void)files_.change_folder(start_folder_);
    // Links are removed, not followed: the template stays.
    if (!placed_ && !temporary_.empty()) remove_tree(files_, temporary_);
  } catch (...) {
    // Nothing may escape a destructor; what stays is a hidden temporary folder.
  }
}

bool RunFolderBuild::already_done(const std::vector<FileRows>& files, const std::optional<std::string>& run_id) {
  rows_sha256_ = rows_digest(files);
  run_id_ = run_id;
  if (rebuild_ && remove_built_folder(files_, run_folder_, given_, template_folder_)) return false;
  return run_folder_done(files_, {given_, run_folder_, rows_sha256_, run_id_});
}

// Said before anything is built: a check inside the half-built folder
// would name a temporary folder the user never made.
void RunFolderBuild::require_in_template(const std::vector<std::filesystem::path>& names) const {
  std::string missing;
  std::size_t count = 0;
  for (const std::filesystem::path& name : names) {
    struct stat status {};
    if (files_.link_status(template_folder_ / name, status) != ENOENT) continue;
    missing += (missing.empty() ? "" : ", ") + quoted(name.string());
    ++count;
  }
  if (count == 0) return;
  throw RunFolderError("the template " + quoted(template_folder_.string()) + " has no " + missing +
                       ", which the table names" + ": run folder " +
                       quoted(given_.string()) + " was not built (add " + (count == 1 ? "the file" : "the files") +
                       " to the template, or take " + (count == 1 ? "its" : "their") + " rows out of the table)");
}

void RunFolderBuild::build(const std::vector<FileRows>& files) {
  const std::vector<std::filesystem::path> names = names_inside_run_folder(files);
  require_in_template(names);
  const std::filesystem::path parent = run_folder_.parent_path();
  if (const int error = make_folders(files_, parent))
    throw_file_error(error, parent, "cannot create the folder of the run folder");
  remove_dead_builds(files_, run_folder_);
  // Beside the run folder, so that the final rename stays on one file system.
  temporary_ = make_locked_folder(files_, run_folder_, lock_);
  // Named as the run will find them from inside, where the current folder has its links resolved.
  std::filesystem::path inside = temporary_;
  (void)files_.resolve(temporary_, inside);
  run_files_->forget();
  for (const NamedFile& file : fill_from_template(files_, template_folder_, temporary_, {names.begin(), names.end()}))
    run_files_->expect(inside / file.name, template_folder_ / file.name, file.mode);
  if (const int error = files_.change_folder(temporary_))
    throw_file_error(error, temporary_, "cannot change to the run folder");
  entered_ = true;
}

void RunFolderBuild::finish_named_files() {
  // A file the run did not write (a build driven without the rewrites) is
  // still the folder's: a copy, as the template has it.
  for (const UnwrittenFile& unwritten : run_files_->take_unwritten())
    copy_file_keeping_times(files_, unwritten.template_file, unwritten.file);
  // Written writable for the run; done, they read as the template's did.
  for (const auto& [file, mode] : run_files_->take_read_only_written())
    if (const int error = files_.set_mode(file, mode))
      throw_file_error(error, file, "cannot give the template's mode back to");
}

bool RunFolderBuild::place() {
  finish_named_files();
  // Without its manifest (a build driven on its own) the folder records
  // nothing, and fails the resume check as incomplete.
  struct stat manifest {};
  if (files_.status(temporary_ / kManifestFileName, manifest) == 0)
    add_template_record(files_, temporary_ / kManifestFileName, record_template(files_, template_folder_, temporary_));
  remove_lock_file(files_, temporary_);
  if (const int error = files_.rename_no_replace(temporary_, run_folder_)) {
    if ((error == EEXIST || error == ENOTEMPTY) &&
        run_folder_done(files_, {given_, run_folder_, rows_sha256_, run_id_}))
      return false;
    if (error == EEXIST || error == ENOTEMPTY)
      throw RunFolderError(quoted(run_folder_.string()) + " appeared while this run went on (another run of the same "
                           "folder?); it is left as it is, and this run's folder is removed",
                           run_folder_);
    throw_file_error(error, run_folder_, "cannot rename the finished run into place as");
  }
  placed_ = true;
  // Not flushed either: a power loss that undoes the rename leaves the
  // temporary folder, which the next build finds dead and removes before it
  // builds the folder again; a flush here would cost a journal commit per
  // folder, most of a build's time, and keep nothing else whole.
  return true;
}

}  // namespace kelvane
