// The manifest as JSON, through nlohmann-json: its std::map objects keep the
// keys sorted, and an indented dump puts one item on each line.
#include "manifest.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "change_report.h"
#include "errors.h"
#include "line_writer.h"
#include "manifest_json.h"
#include "name_bytes.h"
#include "parameter_path.h"
#include "posix_file.h"
#include "sha256.h"
#include "text_file_write.h"

namespace kelvane {
namespace {

using Json = nlohmann::json;

// Each field with its length before it, so that no name or text, whatever
// bytes it holds, can run into the next.
void add_field(Sha256& digest, std::string_view text) {
  digest.add(std::to_string(text.size()));
  digest.add(":");
  digest.add(text);
  digest.add(",");
}

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

Json row_json(const RowRecord& row) {
  return {{"item", row.item},
          {"line", row.line},
          {"new", row.new_text},
          {"old", row.old_text},
          {"outcome", outcome_text(row)}};
}

Json file_json(const ManifestFile& file) {
  Json rows = Json::array();
  for (const RowRecord& row : file.record.rows) rows.push_back(row_json(row));
  Json json = {{"after_sha256", optional_text(file.after_sha256)},
               {"before_sha256", optional_text(file.before_sha256)},
               {"outcome", file_outcome(file.record)},
               {"rows", std::move(rows)}};
  // The name as it reads ("fname", with U+FFFD for what is not UTF-8) and,
  // for --verify, as the bytes it is.
  put_name(json, "fname", file.record.fname);
  return json;
}

// A file's name as the digest takes it: "./f.par", "f.par" and "sub\f.par"
// for "sub/f.par" are one name.
std::string normal_name(const std::string& fname) {
  return parameter_file_path(fname).lexically_normal().string();
}

Json manifest_json(const Manifest& manifest) {
  Json files = Json::array();
  for (const ManifestFile& file : manifest.files) files.push_back(file_json(file));
  Json table = {{"rows_sha256", manifest.table.rows_sha256}, {"run", optional_text(manifest.table.run_id)}};
  put_name(table, "name", manifest.table.name);
  put_name(table, "path", manifest.table.path);
  Json json = {{"files", std::move(files)}, {"table", std::move(table)}, {"version", manifest.version}};
  put_names(json, "arguments", manifest.arguments);
  return json;
}

}  // namespace

std::string rows_digest(const std::vector<FileRows>& files) {
  // By name, so that a table listing its files in another order, or under
  // other spellings, gives the same digest; a file's rows keep their order,
  // since that decides which of two rows on one item wins.
  std::vector<std::pair<std::string, const FileRows*>> named;
  named.reserve(files.size());
  for (const FileRows& file : files) named.emplace_back(normal_name(file.fname), &file);
  std::stable_sort(named.begin(), named.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  Sha256 digest;
  for (const auto& [name, rows] : named) {
    const FileRows& file = *rows;
    digest.add("F");
    add_field(digest, name);
    for (const ChangeRow& row : file.rows) {
      digest.add("R");
      add_field(digest, std::to_string(row.line));
      add_field(digest, std::to_string(row.item));
      add_field(digest, row.cntnt);
    }
  }
  return digest.hex();
}

std::optional<ManifestRun> read_manifest_run(const std::filesystem::path& manifest, FileSystem& files) {
  try {
    const ManifestSummary summary = read_manifest_summary(manifest, files);
    if (!summary.has_run || !summary.rows_sha256) return std::nullopt;
    return ManifestRun{summary.run_id, *summary.rows_sha256};
  } catch (const FileError&) {
    // Whatever is there, unreadable or not a manifest, records no run.
    return std::nullopt;
  }
}

std::string file_outcome(const FileRecord& file) {
  if (!file.problem.empty()) return file.problem;
  bool applied = true;
  bool would_apply = true;
  for (const RowRecord& row : file.rows) {
    if (row.status == RowStatus::kFailed) return "failed";
    applied = applied && row.status == RowStatus::kApplied;
    would_apply = would_apply && row.status == RowStatus::kWouldApply;
  }
  if (applied) return "applied";
  return would_apply ? "would apply" : "not reached";
}

std::string manifest_text(const Manifest& manifest) {
  // A name or argument in another encoding must not cost the manifest.
  return manifest_json(manifest).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

void write_manifest(const Manifest& manifest, const std::filesystem::path& path, FileSystem& files) {
  check_output_target(kOutputManifest, path, files);
  replace_with_text(files, path, manifest_text(manifest), kOutputManifest);
}

}  // namespace kelvane
