// What a run folder took from its template without copying it: each link it
// holds, and the size, modification time and inode of every template file
// those links reach. Kept in the manifest, so that a folder whose template
// changed since it was built is seen without hashing the template.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "file_system.h"

namespace kelvane {

// A template file as the build saw it.
struct TemplateFileStat {
  std::string name;  // relative to the template
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::uint64_t inode = 0;
  bool operator==(const TemplateFileStat&) const = default;
};

struct TemplateRecord {
  std::string folder;               // the template, absolute, links resolved
  std::vector<std::string> links;   // the run folder's links, relative, sorted
  std::vector<TemplateFileStat> files;  // reached through the links, sorted
};

// Walks the built `run_folder` for its links into `template_folder` and
// stats what they reach. Throws FileIoError naming a folder that cannot be
// listed.
TemplateRecord record_template(FileSystem& files, const std::filesystem::path& template_folder,
                               const std::filesystem::path& run_folder);

nlohmann::json template_json(const TemplateRecord& record);
// Throws nlohmann::json::exception where `json` is not a template record.
TemplateRecord template_from_json(const nlohmann::json& json);

// The template files that differ from the record (changed, replaced or
// gone), by name, in the record's order.
std::vector<std::string> changed_template_files(const TemplateRecord& record, FileSystem& files);

// A link or template file that no longer is as the build left it.
struct TemplateDifference {
  std::string name;     // relative to the run folder (a link) or the template
  std::string problem;  // "is missing", "no longer links to the template", ...
};

// Each link of the run folder that is gone or points elsewhere than at the
// template file it was made for, then each template file that changed, in
// the record's order.
std::vector<TemplateDifference> template_differences(const TemplateRecord& record,
                                                     const std::filesystem::path& run_folder,
                                                     FileSystem& files);

}  // namespace kelvane

namespace kelvane {

// What the check of a run folder's template record compared: the links
// and template files it lists (the record itself where it is incomplete),
// and the ones that differ.
struct TemplateCheck {
  std::size_t compared = 0;
  std::vector<TemplateDifference> differences;
};

// The check of the run folder `folder` (empty: the current folder) whose
// manifest is `manifest`; nothing compared where it records no template.
TemplateCheck check_run_folder_template(const nlohmann::json& manifest, const std::filesystem::path& folder,
                                        FileSystem& files);

// Adds `record` to the manifest at `manifest` (inside a run folder not yet in
// place), under "template". Not flushed: the run folder is derived data, and
// a manifest torn by a power loss fails the resume check. Throws FileIoError
// naming the manifest.
void add_template_record(FileSystem& files, const std::filesystem::path& manifest, const TemplateRecord& record);

}  // namespace kelvane
