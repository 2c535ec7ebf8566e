// Hashing a run's files again against its manifest. The names come from a
// file anyone may have written: only names inside the folder are read, and
// only regular files there.
#include "manifest_verify.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include "errors.h"
#include "manifest.h"
#include "manifest_error.h"
#include "manifest_json.h"
#include "parameter_path.h"
#include "printable_text.h"
#include "sha256.h"
#include "shortened_text.h"
#include "template_record.h"

namespace kelvane {
namespace {

bool inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const std::filesystem::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// The file `fname` names inside `folder` (links resolved, so that none leads
// out unseen), or why none is read.
std::optional<std::filesystem::path> place_inside(const std::string& fname, const std::filesystem::path& folder,
                                                  FileSystem& files, std::string& refusal) {
  const std::filesystem::path name = parameter_file_path(fname).lexically_normal();
  if (name.empty() || name.is_absolute() || *name.begin() == "..") {
    refusal = "not read: the name leads out of the folder --verify checks (it reads only names inside it)";
    return std::nullopt;
  }
  // A missing file is checked by the folder it would be in: the hashing
  // then finds it missing.
  const std::filesystem::path path = folder / name;
  std::filesystem::path resolved;
  const int error = files.resolve(path, resolved);
  if (error == ENOENT && files.resolve(path.parent_path(), resolved) == 0) {
    resolved /= path.filename();
  } else if (error != 0) {
    return path;  // nothing there can be read: the hashing says why
  }
  if (inside(resolved, folder)) return resolved;
  refusal = "not read: a symbolic link on its way leads out of the folder --verify checks";
  return std::nullopt;
}

// What is wrong with the file now; empty where it matches.
std::string problem_of(const RecordedFile& file, const std::filesystem::path& folder, const HashStop& stopped,
                       FileSystem& files) {
  std::string refusal;
  const std::optional<std::filesystem::path> path = place_inside(file.fname, folder, files, refusal);
  if (!path) return refusal;
  std::optional<std::string> now;
  try {
    now = file_sha256(files, *path, "parameter file", stopped);
  } catch (const NotRegularFileError& error) {
    return "not read: it is " + error.kind() + ", not a regular file";
  } catch (const FileError& error) {
    return error.what();
  }
  if (now == file.after_sha256) return {};
  if (!now) return "missing";
  if (!file.after_sha256) return "there now, though the run left no file";
  return "changed since the run";
}

}  // namespace

VerifyResult verify_manifest(FileSystem& files, const std::filesystem::path& manifest, const HashStop& stopped) {
  nlohmann::json template_only;
  const ManifestSummary summary = read_manifest_for_verify(manifest, files, template_only);
  if (!summary.has_files) throw ManifestError(manifest, "lists no files");
  if (!summary.files_whole) throw ManifestError(manifest, "has a file without its fname and after_sha256");
  // Every row names a file the run records: an empty list passes only for
  // a run of no rows, else "0 of 0 files match" would pass an edited manifest.
  if (summary.files.empty() && summary.rows_sha256 != rows_digest({}))
    throw ManifestError(manifest, "lists no file, though its run applied rows (was it edited?)");
  std::filesystem::path folder;
  if (const int error = files.current_folder(folder))
    throw ManifestError(manifest, "cannot be checked: the working folder cannot be told: " +
                                      std::generic_category().message(error));
  VerifyResult result;
  for (const RecordedFile& file : summary.files) {
    ++result.files;
    std::string problem = problem_of(file, folder, stopped, files);
    if (problem.empty()) ++result.matching_files;
    else result.mismatches.push_back({file.fname, std::move(problem)});
  }
  // A run folder's manifest records its links too: they are checked from
  // the folder the manifest is in, and counted apart from the files.
  TemplateCheck check = check_run_folder_template(template_only, manifest.parent_path(), files);
  result.template_entries = check.compared;
  result.matching_template_entries = check.compared - std::min(check.compared, check.differences.size());
  for (TemplateDifference& difference : check.differences)
    result.mismatches.push_back({std::move(difference.name), std::move(difference.problem)});
  return result;
}

std::string mismatch_line(const VerifyMismatch& mismatch) {
  // A manifest's names are anyone's: a long one is shown by its ends.
  return shortened_in_middle(mismatch.fname) + ": " + mismatch.problem;
}

}  // namespace kelvane
