// The paths of the files a run writes besides the parameter files (the
// report, the capture, the manifests), checked before the run changes
// anything: none of them may replace the table, a file the run changes, its
// backup, another of them, or anything that is not a regular file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "run_request.h"

namespace kelvane {

// The database file a connection string names ("Data Source"); empty when
// it names none.
std::string database_file_of(std::string_view connection_string);

// A file the run writes besides the parameter files and their backups.
struct OutputFile {
  std::string what;  // names it in messages: "change report", "capture", "manifest"
  std::string path;  // "-" is standard output
};

// The outputs `options` ask for: the report, the capture, --manifest's file
// and, with --from, the run folder's own manifest (relative: the run works
// inside its folder).
std::vector<OutputFile> run_outputs(const RunRequest& options);

// Relative paths of the report, the capture and --manifest taken from
// `folder` (the one the run started in), so that each lands there whatever
// folder the run works in by the time it writes them (a run folder's).
void take_outputs_from(RunRequest& options, const std::filesystem::path& folder);

// Throws OutputPathError (ReportPathError for the change report) when an
// output would replace the table's file `database_path`, a parameter file of
// the run (`fnames`) or the backup copy of one, or another of `outputs`, or
// when something is there that is not a regular file: that is refused, never
// replaced. Files are compared by device and inode where both exist, so
// other spellings and links count as the file they lead to, and by their
// full path otherwise. "-" and "" pass.
void check_output_paths(const std::vector<OutputFile>& outputs, const std::string& database_path,
                        const std::vector<std::string>& fnames, FileSystem& files);

// The same for the report alone.
void check_report_path(const std::string& report_path, const std::string& database_path,
                       const std::vector<std::string>& fnames, FileSystem& files);

}  // namespace kelvane
