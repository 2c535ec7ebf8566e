// Hashing a run's files again against its manifest.
#include "manifest_verify.h"

#include <optional>

#include "manifest_error.h"
#include "manifest_json.h"
#include "parameter_path.h"
#include "printable_text.h"
#include "sha256.h"
#include "template_record.h"

namespace kelvane {
namespace {

using Json = nlohmann::json;

struct RecordedFile {
  std::string fname;
  std::optional<std::string> after_sha256;
};

std::vector<RecordedFile> recorded_files(const std::filesystem::path& manifest) {
  const Json json = read_manifest_json(manifest);
  const auto files = json.find("files");
  if (files == json.end() || !files->is_array()) throw ManifestError(manifest, "lists no files");
  std::vector<RecordedFile> recorded;
  for (const Json& file : *files) {
    const auto fname = file.find("fname");
    const auto after = file.find("after_sha256");
    if (!file.is_object() || fname == file.end() || !fname->is_string() || after == file.end() ||
        !(after->is_string() || after->is_null()))
      throw ManifestError(manifest, "has a file without its fname and after_sha256");
    recorded.push_back({fname->get<std::string>(),
                        after->is_null() ? std::nullopt : std::optional(after->get<std::string>())});
  }
  return recorded;
}

// What is wrong with the file now; empty where it matches.
std::string problem_of(const RecordedFile& file) {
  std::optional<std::string> now;
  try {
    now = file_sha256(parameter_file_path(file.fname), "parameter file");
  } catch (const std::exception& error) {
    return error.what();
  }
  if (now == file.after_sha256) return {};
  if (!now) return "missing";
  if (!file.after_sha256) return "there now, though the run left no file";
  return "changed since the run";
}

}  // namespace

VerifyResult verify_manifest(const std::filesystem::path& manifest) {
  VerifyResult result;
  for (const RecordedFile& file : recorded_files(manifest)) {
    ++result.files;
    std::string problem = problem_of(file);
    if (!problem.empty()) result.mismatches.push_back({file.fname, std::move(problem)});
  }
  // A run folder's manifest records its links too: they are checked from
  // the folder the manifest is in.
  for (TemplateDifference& difference : run_folder_differences(read_manifest_json(manifest), manifest.parent_path()))
    result.mismatches.push_back({std::move(difference.name), std::move(difference.problem)});
  return result;
}

std::string mismatch_line(const VerifyMismatch& mismatch) {
  return escape_control_bytes(mismatch.fname) + ": " + mismatch.problem;
}

}  // namespace kelvane
