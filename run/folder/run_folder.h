// A run folder built from a template (--from=TEMPLATE -C DIR): made under a
// temporary name beside DIR, the run done inside it, and renamed into place
// only when the run has succeeded, so that DIR is there exactly when its run
// is done. A folder that its manifest shows done with the same rows is left
// alone, so that a batch engine may submit a run again.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "errors.h"
#include "file_system.h"
#include "run_rows.h"
#include "written_once_files.h"

namespace kelvane {

// The run folder cannot be made or is in the way; the message names the
// folder, the template or the file.
class RunFolderError : public FileError {
 public:
  using FileError::FileError;
};

class RunFolderBuild {
 public:
  // `template_folder` and `run_folder` as given, relative ones taken from the
  // current folder, which the build comes back to. Makes nothing yet. The
  // run works in the folder through `run_files` (over `files`), which the
  // build tells the files the run is to write; without it, through a file
  // system of the build's own (run_files()).
  RunFolderBuild(const std::filesystem::path& template_folder, const std::filesystem::path& run_folder,
                 FileSystem& files, WrittenOnceFiles* run_files = nullptr);
  // Unless placed: back in the starting folder, the temporary folder removed.
  ~RunFolderBuild();
  RunFolderBuild(const RunFolderBuild&) = delete;
  RunFolderBuild& operator=(const RunFolderBuild&) = delete;

  // With --rebuild: a run folder in place that this template built is
  // removed rather than checked, and built again.
  void rebuild_when_built() { rebuild_ = true; }

  // Whether the run folder exists and passes the resume check for these
  // rows of this run: then nothing is to be done. Throws ResumeMismatch
  // when it is this run's folder but torn or changed, RunFolderError when
  // something else is there, leaving it as it is.
  bool already_done(const std::vector<FileRows>& files, const std::optional<std::string>& run_id);

  // Builds the folder under its temporary name from the template, without
  // the files that `files` name (run_files() answers for them from the
  // template until the run writes them), and changes into it, so that the
  // rows' names are taken from there. Throws RunFolderError for a name
  // outside the run folder, FileIoError for a file that cannot be made.
  void build(const std::vector<FileRows>& files);

  // The file system the run must change the folder's files through.
  FileSystem& run_files() { return *run_files_; }

  // Copies from the template any named file the run did not write, so that
  // a placed folder is whole; records in the manifest what the folder links
  // to in the template, then renames the finished folder into place, where
  // nothing has its name, and flushes the folder it goes in. False, with
  // this build's folder left to be removed, when another build of the same
  // run placed its folder meanwhile and that folder passes the resume
  // check. Throws RunFolderError when something else appeared there.
  bool place();

  // The run folder as given (-C DIR), for the messages.
  const std::filesystem::path& run_folder() const { return given_; }

 private:
  // Throws RunFolderError naming every file the rows name that the template lacks.
  void require_in_template(const std::vector<std::filesystem::path>& names) const;
  // The named files made whole before placing: copied where the run did not
  // write them, given the template's mode where they were written writable.
  void finish_named_files();

  FileSystem& files_;
  std::unique_ptr<WrittenOnceFiles> own_run_files_;  // when none is given
  WrittenOnceFiles* run_files_;
  std::filesystem::path template_folder_;  // absolute, links resolved
  std::filesystem::path given_;
  std::filesystem::path run_folder_;       // absolute
  std::filesystem::path start_folder_;
  std::filesystem::path temporary_;        // empty until built
  std::unique_ptr<HeldLock> lock_;        // held while the temporary folder is built
  std::string rows_sha256_;                // of the run asked, once checked
  std::optional<std::string> run_id_;
  bool entered_ = false;
  bool placed_ = false;
  bool rebuild_ = false;
};

// The names of the files a run's rows change, relative to the run folder and
// lexically normal. Throws RunFolderError for a name that is absolute or
// leads out of the run folder: a run folder's run changes its own files only.
std::vector<std::filesystem::path> names_inside_run_folder(const std::vector<FileRows>& files);

}  // namespace kelvane
