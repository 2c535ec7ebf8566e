// Recording and comparing what a run folder links to in its template.
#include "template_record.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "file_errors.h"
#include "manifest.h"
#include "manifest_json.h"
#include "name_bytes.h"
#include "posix_file.h"

namespace kelvane {
namespace {

// Gives one 64-bit count, so that two modification times compare with a single `==`. The cast
// comes before the multiplication so that the product is computed in 64 bits: 2 s and 5 ns give
// 2000000005.
std::int64_t nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Nothing where `path` is not a regular file (a link is followed).
std::optional<TemplateFileStat> stat_of(FileSystem& files, const std::filesystem::path& path, std::string name) {
  struct stat status {};
  if (files.status(path, status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  // The inode is kept beside size and time so that a file swapped for another of equal size and
  // mtime still compares as different.
  return TemplateFileStat{std::move(name), static_cast<std::uint64_t>(status.st_size), nanoseconds(status.st_mtim),
                          static_cast<std::uint64_t>(status.st_ino)};
}

// Whether the regular file at `path` still has the recorded size, time and
// inode. Every folder's check asks this of each template file, so it builds
// nothing it does not compare.
bool as_recorded(FileSystem& files, const std::filesystem::path& path, const TemplateFileStat& file) {
  struct stat status {};
  return files.status(path, status) == 0 && S_ISREG(status.st_mode) &&
         static_cast<std::uint64_t>(status.st_size) == file.size && nanoseconds(status.st_mtim) == file.mtime_ns &&
         static_cast<std::uint64_t>(status.st_ino) == file.inode;
}

// Whether the link `link` leads where the template's entry `in_template`
// does. Both resolved: a link into the template counts whether it was made
// absolute or relative.
bool leads_where(FileSystem& files, const std::filesystem::path& link, const std::filesystem::path& in_template) {
  // As the build made it: a link holding the entry's absolute path leads
  // where the entry does, however the template's own path resolves, so the
  // one readlink answers for both realpaths.
  std::filesystem::path holds;
  if (in_template.is_absolute() && files.read_link(link, holds) == 0 && holds == in_template) return true;
  std::filesystem::path link_leads, template_leads;
  const int link_error = files.resolve(link, link_leads);
  const int template_error = files.resolve(in_template, template_leads);
  // A template file gone is named as changed in the template, not here.
  if (template_error != 0) return true;
  return link_error == 0 && link_leads == template_leads;
}

// Every regular file under the linked template folder `name`; links inside
// the template are not followed into folders, so a loop there costs nothing.
// A folder the user may not read is linked all the same and its content not
// recorded: no row needs it (the build wrote nothing there), and a model run
// by the same user cannot read what changes in it either.
void stat_folder(FileSystem& files, const std::filesystem::path& template_folder, const std::filesystem::path& name,
                 std::vector<TemplateFileStat>& found) {
  std::vector<std::string> names;
  const int error = files.list_folder(template_folder / name, names);
  if (error == EACCES || error == EPERM) return;
  if (error) throw_file_error(error, template_folder / name, "cannot list template folder");
  for (const std::string& each : names) {
    struct stat status {};
    if (files.link_status(template_folder / name / each, status) != 0) continue;
    if (S_ISDIR(status.st_mode)) stat_folder(files, template_folder, name / each, found);
    else if (auto file = stat_of(files, template_folder / name / each, (name / each).string())) found.push_back(std::move(*file));
  }
}

// Walks the folders the run holds itself and appends to the caller's `record` through a reference,
// so the record must outlive the walk. Entries arrive in listing order; `record_template` sorts
// them afterwards.
struct RunFolderWalk {
  FileSystem& files;
  const std::filesystem::path& template_folder;
  const std::filesystem::path& run_folder;
  TemplateRecord& record;

  // A link the build made: it leads where the template's entry of its name does.
  bool made_by_build(const std::filesystem::path& name) const {
    // Both sides have to resolve. Unlike in `leads_where`, a template entry that does not resolve
    // means no here, so its link is not recorded.
    std::filesystem::path link_leads, template_leads;
    return files.resolve(run_folder / name, link_leads) == 0 &&
           files.resolve(template_folder / name, template_leads) == 0 && link_leads == template_leads;
  }

  void walk(const std::filesystem::path& relative) {
    std::vector<std::string> names;
    if (const int error = files.list_folder(run_folder / relative, names))
      throw_file_error(error, run_folder / relative, "cannot list run folder");
    for (const std::string& each : names) {
      const std::filesystem::path name = relative / each;
      struct stat status {};
      if (files.link_status(run_folder / name, status) != 0) continue;
      if (S_ISLNK(status.st_mode)) {
        // Any other link is neither recorded nor followed, so later comparisons do not look at it.
        if (!made_by_build(name)) continue;
        record.links.push_back(name.string());
        // Here the status follows links, so a template entry that is itself a link to a folder is
        // still listed, one level more than `stat_folder` follows on its own.
        struct stat target {};
        if (files.status(template_folder / name, target) == 0 && S_ISDIR(target.st_mode))
          stat_folder(files, template_folder, name, record.files);
        else if (auto file = stat_of(files, template_folder / name, name.string()))
          record.files.push_back(std::move(*file));
      } else if (S_ISDIR(status.st_mode)) {
        // Only real folders are entered, since links were handled above. The run's own regular
        // files match neither branch and stay out of the record.
        walk(name);
      }
    }
  }
};

}  // namespace

TemplateRecord record_template(FileSystem& files, const std::filesystem::path& template_folder,
                               const std::filesystem::path& run_folder) {
  TemplateRecord record;
  record.folder = template_folder.string();
  RunFolderWalk{files, template_folder, run_folder, record}.walk("");
  // Sorting makes the record, and the reports that keep its order, independent of the order in
  // which folders were listed.
  std::sort(record.links.begin(), record.links.end());
  std::sort(record.files.begin(), record.files.end(),
            [](const TemplateFileStat& a, const TemplateFileStat& b) { return a.name < b.name; });
  return record;
}

// A template's names are any bytes: each that is not UTF-8 is kept as its
// bytes beside the text JSON can hold, so that it is read back as the same name.
nlohmann::json template_json(const TemplateRecord& record) {
  nlohmann::json files = nlohmann::json::array();
  for (const TemplateFileStat& file : record.files) {
    nlohmann::json each = {{"inode", file.inode}, {"mtime_ns", file.mtime_ns}, {"size", file.size}};
    put_name(each, "name", file.name);
    files.push_back(std::move(each));
  }
  nlohmann::json json = {{"files", std::move(files)}};
  put_name(json, "folder", record.folder);
  put_names(json, "links", record.links);
  return json;
}

TemplateRecord template_from_json(const nlohmann::json& json) {
  TemplateRecord record;
  record.folder = name_at(json, "folder");
  record.links = names_at(json, "links");
  for (const nlohmann::json& file : json.at("files"))
    record.files.push_back({name_at(file, "name"), file.at("size").get<std::uint64_t>(),
                            file.at("mtime_ns").get<std::int64_t>(), file.at("inode").get<std::uint64_t>()});
  return record;
}

std::vector<std::string> changed_template_files(const TemplateRecord& record, FileSystem& files) {
  std::vector<std::string> changed;
  const std::filesystem::path folder(record.folder);
  for (const TemplateFileStat& file : record.files)
    if (!as_recorded(files, folder / file.name, file)) changed.push_back(file.name);
  return changed;
}

std::vector<TemplateDifference> template_differences(const TemplateRecord& record,
                                                     const std::filesystem::path& run_folder, FileSystem& files) {
  std::vector<TemplateDifference> differences;
  const std::filesystem::path template_folder(record.folder);
  for (const std::string& name : record.links) {
    struct stat status {};
    // The link itself is examined, not its target: a dangling link is not "missing". A regular
    // file or folder in the link's place falls to the second case without being resolved.
    if (files.link_status(run_folder / name, status) != 0)
      differences.push_back({name, "is missing"});
    else if (!S_ISLNK(status.st_mode) || !leads_where(files, run_folder / name, template_folder / name))
      differences.push_back({name, "no longer links to the template"});
  }
  for (std::string& name : changed_template_files(record, files))
    differences.push_back({std::move(name), "changed in the template since the folder was built"});
  return differences;
}

}  // namespace kelvane

namespace kelvane {

TemplateCheck check_run_folder_template(const nlohmann::json& manifest, const std::filesystem::path& folder,
                                        FileSystem& files) {
  const auto found = manifest.find("template");
  if (found == manifest.end()) return {};
  TemplateRecord record;
  try {
    record = template_from_json(*found);
  } catch (const nlohmann::json::exception&) {
    return {1, {{std::string(kManifestFileName), "its template record is incomplete"}}};
  }
  return {record.links.size() + record.files.size(),
          template_differences(record, folder.empty() ? std::filesystem::path(".") : folder, files)};
}

void add_template_record(FileSystem& files, const std::filesystem::path& manifest, const TemplateRecord& record) {
  nlohmann::json json = read_manifest_json(manifest, files);
  // Replaces a "template" entry already there; the manifest's other entries are kept.
  json["template"] = template_json(record);
  // With `replace`, bytes in a file name that are not valid UTF-8 become U+FFFD; the default
  // handler would throw.
  const std::string text = json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  // Written beside the manifest, `m.json` as `m.json.new`, so that the rename stays within one
  // folder and swaps the whole text in at once.
  const std::filesystem::path written = manifest.parent_path() / (manifest.filename().string() + ".new");
  std::unique_ptr<WritableFile> file;
  int error = files.create_exclusive(written, 0644, file);
  // Each step runs only if those before it succeeded. Closing before the rename lets an error
  // reported by `close` stop the new text from replacing the manifest.
  if (error == 0) error = file->write(text.data(), text.size());
  if (error == 0) error = file->close();
  if (error == 0) error = files.rename(written, manifest);
  // The result of `remove` is dropped so that the error thrown is the one that stopped the write.
  if (error != 0) {
    (void)files.remove(written);
    throw_file_error(error, manifest, "cannot add the template's record to");
  }
}

}  // namespace kelvane
