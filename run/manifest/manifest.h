// The manifest of a run: what ran (the version, the arguments, the table and
// a digest of the rows it selected) and what became of each file (its SHA-256
// before and after, its rows, the outcome), as JSON with sorted keys and one
// item per line, so that two manifests diff cleanly.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "run_record.h"
#include "run_rows.h"

namespace kelvane {

// The manifest a run folder built from a template holds.
inline constexpr std::string_view kManifestFileName = "kelvane-run.json";

// The SHA-256 (lowercase hex) of the rows a run applies: each file's name
// (lexically normal: "./f.par" is "f.par"), then each of its rows' line, item
// and cntnt in run order, the files sorted by name. The table's file bytes
// and the order of its files play no part, so the same rows in another
// table give the same digest.
std::string rows_digest(const std::vector<FileRows>& files);

// What a manifest says of the rows its run applied.
struct ManifestRun {
  std::optional<std::string> run_id;  // the table's `run` selected; none without --run
  std::string rows_sha256;            // rows_digest of the rows
};

// Nothing where there is no manifest or it cannot be read as one.
std::optional<ManifestRun> read_manifest_run(const std::filesystem::path& manifest,
                                             FileSystem& files);

// The table a run read.
struct ManifestTable {
  std::string path;  // the database file
  std::string name;  // the change table
  std::optional<std::string> run_id;
  std::string rows_sha256;
};

// One file of the run: its record, and its content's SHA-256 before the run
// touched it and after the run; nothing where no file was there.
struct ManifestFile {
  FileRecord record;
  std::optional<std::string> before_sha256;
  std::optional<std::string> after_sha256;
};

struct Manifest {
  std::string version;
  std::vector<std::string> arguments;
  ManifestTable table;
  std::vector<ManifestFile> files;  // in run order
};

// A file's outcome in words: "applied", "would apply", "not reached",
// "failed", or why the file could not be rewritten at all.
std::string file_outcome(const FileRecord& file);

// The manifest as JSON: keys sorted, one item per line, a line end at the end.
// Bytes that are not UTF-8 (a name, an argument) are written as U+FFFD; a
// name or argument that is not UTF-8 is kept whole beside it as well, its
// bytes written out ("fname_bytes", "path_bytes", "arguments_bytes").
std::string manifest_text(const Manifest& manifest);

// Writes the manifest to `path` in one rename once it is complete and
// flushed to disk (as far as `files` flushes). Throws FileIoError naming the file.
void write_manifest(const Manifest& manifest, const std::filesystem::path& path, FileSystem& files);

}  // namespace kelvane
