// Comparing the outputs' paths with the files of the run and each other.
#include "report_path_check.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <optional>

#include "change_report.h"
#include "connection_string.h"
#include "file_identity.h"
#include "manifest.h"
#include "parameter_path.h"

namespace kelvane {
namespace {

// Keywords of different length never match, as both ends are given to std::equal. The casts keep
// std::tolower defined for bytes above 127, which can be negative as plain char.
bool same_keyword(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Where an output goes: the file there (links followed), or, before it is
// there, its full path.
struct OutputPlace {
  // Empty until something is there to identify; same_file then falls back on the full path.
  std::optional<FileIdentity> file;
  std::filesystem::path full;
};

// Where no full path can be had, the path is only tidied as text, so it may stay relative.
OutputPlace place_of(const std::filesystem::path& path, FileSystem& files) {
  return {identity_of_path(files, path, true), full_path(files, path).value_or(path.lexically_normal())};
}

// Identity decides only when both files exist. Otherwise the paths must be equal, which is how an
// output named b.par.bak is matched with a backup not yet made.
bool same_file(const OutputPlace& a, const OutputPlace& b) {
  if (a.file && b.file) return *a.file == *b.file;
  return a.full == b.full;
}

bool writes_a_file(const OutputFile& output) { return !output.path.empty() && output.path != "-"; }

// As std::filesystem::weakly_canonical does, through the seam: the longest
// leading part that exists resolved, the rest appended as it is.
std::filesystem::path weakly_resolved(const std::filesystem::path& full, FileSystem& files) {
  // Take /a/link/new/x.csv, where link leads to /b and new is not there. Resolving fails for the
  // whole path and for /a/link/new, then gives /b for /a/link; the rest is new/x.csv and the
  // result /b/new/x.csv.
  std::filesystem::path existing = full;
  std::filesystem::path rest;
  for (;;) {
    std::filesystem::path resolved;
    if (files.resolve(existing, resolved) == 0) return (resolved / rest).lexically_normal();
    // The parent of a root is the root itself, so without this stop the loop would never end.
    if (!existing.has_relative_path()) return full;
    // The first name is taken alone, because joining it to an empty path would add a trailing
    // slash.
    rest = rest.empty() ? existing.filename() : existing.filename() / rest;
    existing = existing.parent_path();
  }
}

// Whole parts are compared, not characters: /t/run2/x is not inside /t/run. The folder itself does
// not count as inside, since the path must have a part left over.
bool is_inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const auto [folder_end, path_at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  // A trailing "/" of the folder leaves an empty last part.
  return (folder_end == folder.end() || (std::next(folder_end) == folder.end() && folder_end->empty())) &&
         path_at != path.end();
}

// Under --from the run never writes its template: no output goes inside
// it, by its own path nor through a link.
void check_against_template(const OutputFile& output, const OutputPlace& target, const std::string& template_folder,
                            FileSystem& files) {
  if (template_folder.empty()) return;
  const OutputPlace folder = place_of(template_folder, files);
  // Both forms are needed: the path as spelt catches a name inside the template even if a link
  // there leads out, and the resolved one catches a link elsewhere that leads in.
  if (is_inside(target.full, folder.full) ||
      is_inside(weakly_resolved(target.full, files), weakly_resolved(folder.full, files)))
    refuse_output_path(output.what, output.path,
                       "is inside the template folder \"" + template_folder + "\", which a run never writes");
}

// The output against the files the run reads.
void check_against_read(const OutputFile& output, const OutputPlace& target, const RunInputs& inputs,
                        FileSystem& files) {
  if (!inputs.table.empty() && same_file(target, place_of(inputs.table, files)))
    refuse_output_path(output.what, output.path, "is the table's own file \"" + inputs.table + "\"");
  // The message names the table as well, since the user may know a back end only through its
  // linked table.
  for (const std::string& back_end : inputs.back_ends)
    if (same_file(target, place_of(back_end, files)))
      refuse_output_path(output.what, output.path,
                         "is \"" + back_end + "\", the file that a linked table of \"" + inputs.table +
                             "\" reads its rows from");
  if (!inputs.values_file.empty() && same_file(target, place_of(inputs.values_file, files)))
    refuse_output_path(output.what, output.path, "is the values file \"" + inputs.values_file + "\" of the run");
  check_against_template(output, target, inputs.template_folder, files);
}

// The output against the files the run reads or changes.
void check_against_run(const OutputFile& output, const RunInputs& inputs, FileSystem& files) {
  const OutputPlace target = place_of(output.path, files);
  check_against_read(output, target, inputs, files);
  for (const std::string& fname : inputs.fnames) {
    if (same_file(target, place_of(parameter_file_path(fname), files)))
      refuse_output_path(output.what, output.path, "is the parameter file \"" + fname + "\" of the run");
    // The backup counts even before it exists, so a report cannot take the name that the run will
    // write the backup to.
    if (same_file(target, place_of(backup_file_path(fname), files)))
      refuse_output_path(output.what, output.path,
                         "is the backup copy of the parameter file \"" + fname + "\" of the run");
  }
}

}  // namespace

// The first "Data Source" in any letter case decides, even if its value is blank; later ones are
// not looked at.
std::string database_file_of(std::string_view connection_string) {
  for (const ConnectionProperty& property : parse_connection_string(connection_string)) {
    if (!same_keyword(property.keyword, "Data Source")) continue;
    // As the provider reads it: trailing blanks are never part of the name.
    const std::size_t end = property.value.find_last_not_of(' ');
    // For "t.csv   " the last character that is not a blank is at 4, so five are kept. A value
    // that is empty or all blanks gives an empty name.
    return end == std::string::npos ? std::string() : property.value.substr(0, end + 1);
  }
  return {};
}

// The paths are copied, so take_outputs_from has to run before this to have an effect on the list.
// The order matters too: when two outputs clash, the later one is refused and the earlier one
// named.
std::vector<OutputFile> run_outputs(const RunRequest& options) {
  std::vector<OutputFile> outputs;
  if (!options.report_path.empty()) outputs.push_back({kOutputReport, options.report_path});
  if (!options.capture_path.empty()) outputs.push_back({kOutputCapture, options.capture_path});
  if (!options.manifest_path.empty()) outputs.push_back({kOutputManifest, options.manifest_path});
  if (!options.template_folder.empty()) outputs.push_back({kOutputManifest, std::string(kManifestFileName)});
  return outputs;
}

void take_outputs_from(RunRequest& options, const std::filesystem::path& folder) {
  // Joining leaves an absolute path as it is, so a second call with an absolute folder changes
  // nothing. An empty path must be skipped, or it would turn into the folder and count as an
  // output asked for.
  for (std::string* path : {&options.report_path, &options.capture_path, &options.manifest_path})
    if (!path->empty() && *path != "-") *path = (folder / *path).string();
}

// Throws at the first clash found, so one call reports one output at most. Empty and "-" entries
// are skipped on both sides of the comparison, so several outputs may share standard output.
void check_output_paths(const std::vector<OutputFile>& outputs, const RunInputs& inputs, FileSystem& files) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (!writes_a_file(outputs[i])) continue;
    check_output_target(outputs[i].what, outputs[i].path, files);
    check_against_run(outputs[i], inputs, files);
    const OutputPlace target = place_of(outputs[i].path, files);
    // Looking only at earlier outputs covers each pair once and keeps an output from being
    // compared with itself.
    for (std::size_t j = 0; j < i; ++j)
      if (writes_a_file(outputs[j]) && same_file(target, place_of(outputs[j].path, files)))
        refuse_output_path(outputs[i].what, outputs[i].path, "is also where the " + outputs[j].what + " goes");
  }
}

void check_report_path(const std::string& report_path, const RunInputs& inputs, FileSystem& files) {
  check_output_paths({{kOutputReport, report_path}}, inputs, files);
}

}  // namespace kelvane
