// The paths of the files a run writes besides the parameter files (the
// report, the capture, the manifests), checked before the run changes
// anything: none of them may replace a file the run reads (the table and
// the back ends its rows come from, the values file, the template), a file
// the run changes, its backup, another of them, or anything that is not a
// regular file.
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

// Every file and folder a run reads or changes, which no output may replace.
// Each path is absolute or taken from the current folder of the check.
struct RunInputs {
  std::string table;                     // the table's own file; empty for none
  std::vector<std::string> back_ends;    // the files the table's rows came from besides it
  std::string values_file;               // --values; empty for none
  std::string template_folder;           // --from: nothing in it is written; empty for none
  std::vector<std::string> fnames;       // the parameter files, whose backups count too
};

// Throws OutputPathError (ReportPathError for the change report) when an
// output would replace a file of `inputs` (a parameter file's backup copy
// included) or anything inside its template folder, or another of
// `outputs`, or when something is there that is not a regular file, or it
// is or leads to a place under /dev or /proc: that is refused, never
// replaced. Files are compared by device and inode where both exist, so
// other spellings and links count as the file they lead to, and by their
// full path otherwise. "-" and "" pass.
void check_output_paths(const std::vector<OutputFile>& outputs, const RunInputs& inputs, FileSystem& files);

// The same for the report alone.
void check_report_path(const std::string& report_path, const RunInputs& inputs, FileSystem& files);

}  // namespace kelvane
