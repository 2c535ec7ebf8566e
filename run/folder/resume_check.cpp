// The resume check of a run folder in place.
#include "resume_check.h"

#include <sys/stat.h>

#include <cerrno>

#include "build_lock.h"
#include "errors.h"
#include "file_errors.h"
#include "folder_tree.h"
#include "posix_file.h"
#include "manifest.h"
#include "manifest_json.h"
#include "name_bytes.h"
#include "parameter_path.h"
#include "printable_text.h"
#include "sha256.h"
#include "template_record.h"

namespace kelvane {
namespace {

// Decides what becomes of a run folder already in place: run_folder_done tells whether it is the
// finished run, and remove_built_folder clears it away for a rebuild. The check narrows step by
// step, from the kind of entry to the manifest, the run and its rows, the digests of the written
// files and last the template. JSON errors met on the way become an empty result or the message of
// an incomplete manifest. A rebuild asks only whether the folder was built from the template, not
// whether it is whole, so torn and edited folders can be replaced.
constexpr std::string_view kIncomplete = "the manifest is incomplete";

std::optional<nlohmann::json> manifest_of(FileSystem& files, const std::filesystem::path& folder) {
  try {
    return read_manifest_json(folder / kManifestFileName, files);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

std::optional<ManifestRun> manifest_run_of(const nlohmann::json& json) {
  try {
    const nlohmann::json& table = json.at("table");
    ManifestRun run;
    // A null run leaves run_id empty, which matches a question without a run. A missing key throws
    // instead and makes the manifest count as incomplete.
    if (!table.at("run").is_null()) run.run_id = table.at("run").get<std::string>();
    run.rows_sha256 = table.at("rows_sha256").get<std::string>();
    return run;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// Looks at the entry itself, so a link that leads nowhere still counts as there.
bool entry_there(FileSystem& files, const std::filesystem::path& path) {
  struct stat status {};
  return files.link_status(path, status) == 0;
}

// A name as the run had it: its bytes where it is not UTF-8.
std::string recorded_name(const nlohmann::json& file) {
  const auto bytes = file.find("fname_bytes");
  if (bytes != file.end() && bytes->is_string())
    if (std::optional<std::string> name = name_from_escaped_bytes(bytes->get<std::string>())) return *name;
  // Also reached when the recorded bytes cannot be decoded. A missing fname throws a JSON
  // exception, which first_difference reports as an incomplete manifest.
  return file.at("fname").get<std::string>();
}

// The files the build wrote, each against the digest it had after the run.
std::string written_file_difference(FileSystem& files, const nlohmann::json& json,
                                    const std::filesystem::path& folder) {
  for (const nlohmann::json& file : json.at("files")) {
    const nlohmann::json& after = file.at("after_sha256");
    if (after.is_null()) continue;  // the run left no file there
    const std::string fname = recorded_name(file);
    // A manifest is anyone's text: only names inside the run folder are read.
    const std::filesystem::path name = parameter_file_path(fname).lexically_normal();
    if (name.empty() || name.is_absolute() || *name.begin() == "..")
      return escape_control_bytes(fname) + " leads out of the run folder";
    const std::filesystem::path path = folder / name;
    std::optional<std::string> now;
    try {
      now = file_sha256(files, path, "run folder file", {});
    } catch (const FileError&) {
      return escape_control_bytes(fname) + " cannot be read";
    }
    if (!now) return escape_control_bytes(fname) + " is missing";
    if (*now != after.get<std::string>()) return escape_control_bytes(fname) + " differs from what the build wrote";
  }
  return {};
}

std::string template_difference(FileSystem& files, const TemplateRecord& record,
                                const std::filesystem::path& folder) {
  const std::vector<TemplateDifference> differences = template_differences(record, folder, files);
  if (differences.empty()) return {};
  std::string changed;
  for (const TemplateDifference& difference : differences) {
    // Changed files are gathered into one message, but any other problem returns at once and drops
    // the list: "a" changed, then "b" with the problem "is missing", gives only "b is missing".
    if (difference.problem.starts_with("changed")) {
      changed += (changed.empty() ? "" : ", ") + escape_control_bytes(difference.name);
      continue;
    }
    return escape_control_bytes(difference.name) + " " + difference.problem;
  }
  return "the template changed since the folder was built: " + changed;
}

std::string how_to_go_on(const std::filesystem::path& given) {
  return " (run again with --rebuild to remove " + quoted(given.string()) + " and build it again)";
}

}  // namespace

std::string first_difference(const nlohmann::json& json, const std::filesystem::path& folder, FileSystem& files) {
  TemplateRecord record;
  try {
    const std::string rows = json.at("table").at("rows_sha256").get<std::string>();
    record = template_from_json(json.at("template"));
    // Every row names a file the build records: an empty list is an edited manifest.
    if (json.at("files").empty() && rows != rows_digest({}))
      return "the manifest lists no file, though the build applied rows";
    if (std::string difference = written_file_difference(files, json, folder); !difference.empty()) return difference;
  } catch (const nlohmann::json::exception&) {
    return std::string(kIncomplete);
  }
  return template_difference(files, record, folder);
}

bool run_folder_done(FileSystem& files, const ResumeQuestion& question) {
  struct stat status {};
  if (const int error = files.link_status(question.folder, status)) {
    if (error == ENOENT) return false;
    throw_file_error(error, question.folder, "cannot examine run folder");
  }
  if (!S_ISDIR(status.st_mode))
    throw RunFolderError(quoted(question.folder.string()) + " exists and is not a folder; it is left as it is",
                         question.folder);
  const std::string name = escape_control_bytes(question.given.string());
  const std::optional<nlohmann::json> json = manifest_of(files, question.folder);
  if (!json) {
    if (entry_there(files, question.folder / kManifestFileName))
      throw ResumeMismatch(name + ": " + std::string(kIncomplete) + how_to_go_on(question.given), question.folder);
    throw RunFolderError(quoted(question.folder.string()) + " exists and holds no manifest of a finished run; it is left as "
                         "it is (remove it to run " + (question.run_id ? "run " + *question.run_id : "again") +
                         " there)",
                         question.folder);
  }
  const std::optional<ManifestRun> done = manifest_run_of(*json);
  if (!done)
    throw ResumeMismatch(name + ": " + std::string(kIncomplete) + how_to_go_on(question.given), question.folder);
  if (done->run_id != question.run_id || done->rows_sha256 != question.rows_sha256)
    throw RunFolderError(quoted(question.folder.string()) + " holds a finished run with other rows than " +
                         (question.run_id ? "run " + *question.run_id : "this run") +
                         "; it is left as it is (remove it, or choose another folder)",
                         question.folder);
  if (std::string difference = first_difference(*json, question.folder, files); !difference.empty())
    throw ResumeMismatch(name + ": " + difference + how_to_go_on(question.given), question.folder);
  return true;
}

bool built_from_template(FileSystem& files, const std::filesystem::path& folder,
                        const std::filesystem::path& template_folder) {
  if (const std::optional<nlohmann::json> json = manifest_of(files, folder)) {
    try {
      // A template record that can be read settles the answer, and the links are not consulted.
      // The paths are compared as text, so template_folder must be spelled as the build recorded
      // it.
      return template_from_json(json->at("template")).folder == template_folder.string();
    } catch (const nlohmann::json::exception&) {
    }
  }
  // Links into the template are not enough by themselves: a folder without any manifest entry is
  // never taken for a build.
  if (!entry_there(files, folder / kManifestFileName)) return false;
  // The links are written with the folder's entries, so they outlast a torn manifest.
  std::vector<std::string> names;
  if (files.list_folder(folder, names) != 0) return false;
  for (const std::string& name : names) {
    struct stat status {};
    std::filesystem::path leads;
    // Only a link to a direct entry of the template counts: one leading to model/weather has the
    // parent model, one leading to model/weather/rain.dat does not. One such link is enough.
    if (files.link_status(folder / name, status) == 0 && S_ISLNK(status.st_mode) &&
        files.resolve(folder / name, leads) == 0 && leads.parent_path() == template_folder)
      return true;
  }
  return false;
}

bool remove_built_folder(FileSystem& files, const std::filesystem::path& folder, const std::filesystem::path& given,
                         const std::filesystem::path& template_folder) {
  struct stat status {};
  if (const int error = files.link_status(folder, status)) {
    if (error == ENOENT) return false;
    throw_file_error(error, folder, "cannot examine run folder");
  }
  if (!S_ISDIR(status.st_mode) || !built_from_template(files, folder, template_folder))
    throw RunFolderError(quoted(given.string()) + " was not built from " + quoted(template_folder.string()) +
                         " (no manifest of such a build is there); --rebuild removes only such a folder, and this "
                         "one is left as it is",
                         folder);
  // Out of the way in one step; a removal cut short leaves a temporary
  // folder that the next build removes, never a half run folder.
  std::filesystem::path doomed;
  if (const int error = make_unique_folder(files, folder.parent_path(), temporary_prefix(folder) + "old-", doomed))
    throw_file_error(error, folder, "cannot make room to rebuild");
  if (const int error = files.rename(folder, doomed)) {
    (void)files.remove_folder(doomed);
    throw_file_error(error, folder, "cannot move aside, to rebuild,");
  }
  remove_tree(files, doomed);
  return true;
}

}  // namespace kelvane
