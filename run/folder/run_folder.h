// A run folder built from a template (--from=TEMPLATE -C DIR): made under a
// temporary name beside DIR, the run done inside it, and renamed into place
// only when the run has succeeded, so that DIR is there exactly when its run
// is done. A folder that its manifest shows done with the same rows is left
// alone, so that a batch engine may submit a run again.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_system.h"
#include "run_rows.h"
#include "template_copy.h"

namespace kelvane {

// The run folder cannot be made or is in the way; the message names the
// folder, the template or the file.
class RunFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RunFolderBuild {
 public:
  // `template_folder` and `run_folder` as given, relative ones taken from the
  // current folder, which the build comes back to. Makes nothing yet.
  RunFolderBuild(const std::filesystem::path& template_folder, const std::filesystem::path& run_folder,
                 FileSystem& files = system_files());
  // Unless placed: back in the starting folder, the temporary folder removed.
  ~RunFolderBuild();
  RunFolderBuild(const RunFolderBuild&) = delete;
  RunFolderBuild& operator=(const RunFolderBuild&) = delete;

  // Whether the run folder exists and its manifest records these rows of
  // this run: then nothing is to be done. Throws RunFolderError when it
  // exists otherwise, leaving it as it is.
  bool already_done(const std::vector<FileRows>& files, const std::optional<std::string>& run_id) const;

  // Builds the folder under its temporary name from the template, with real
  // copies of the files that `files` name, and changes into it, so that the
  // rows' names are taken from there. Throws RunFolderError for a name
  // outside the run folder, FileIoError for a file that cannot be made.
  void build(const std::vector<FileRows>& files);

  // Renames the finished folder into place, where nothing has its name, and
  // flushes the folder it goes in. Throws RunFolderError when the run
  // folder appeared meanwhile (another run of the same folder).
  void place();

  // The run folder as given (-C DIR), for the messages.
  const std::filesystem::path& run_folder() const { return given_; }

 private:
  FileSystem& files_;
  std::filesystem::path template_folder_;  // absolute, links resolved
  std::filesystem::path given_;
  std::filesystem::path run_folder_;       // absolute
  std::filesystem::path start_folder_;
  std::filesystem::path temporary_;        // empty until built
  KeptModes read_only_copies_;             // made writable for the run
  bool entered_ = false;
  bool placed_ = false;
};

// The names of the files a run's rows change, relative to the run folder and
// lexically normal. Throws RunFolderError for a name that is absolute or
// leads out of the run folder: a run folder's run changes its own files only.
std::vector<std::filesystem::path> names_inside_run_folder(const std::vector<FileRows>& files);

}  // namespace kelvane
