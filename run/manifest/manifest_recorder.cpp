// Gathering a run's manifest.
#include "manifest_recorder.h"

#include <utility>

#include "errors.h"
#include "parameter_path.h"
#include "sha256.h"

namespace kelvane {
namespace {

// A file that cannot be read now has no digest; the check before changing,
// or the rewrite, says what is wrong with it. A stop is let through.
std::optional<std::string> digest_of(FileSystem& files, const std::string& fname, const HashStop& stopped) {
  try {
    return file_sha256(files, parameter_file_path(fname), "parameter file", stopped);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

// Hashing gives way to a stop that comes while it hashes. After a stop the
// run still records what it left, and that is not stopped again.
HashStop from_now_on(const HashStop& stop_requested) {
  if (!stop_requested || stop_requested()) return {};
  return stop_requested;
}

// The record of `fname`, or rows the run did not reach where the run's
// record lacks it (it ended before the check).
FileRecord record_of(const FileRecord& planned, const RunRecord& record) {
  for (const FileRecord& file : record)
    if (file.fname == planned.fname) return file;
  return planned;
}

}  // namespace

ManifestRecorder::ManifestRecorder(std::string version, std::vector<std::string> arguments, FileSystem& files)
    : files_(files) {
  manifest_.version = std::move(version);
  manifest_.arguments = std::move(arguments);
}

void ManifestRecorder::rows_read(const std::vector<FileRows>& files, const HashStop& stop_requested) {
  const HashStop stopped = from_now_on(stop_requested);
  manifest_.table.rows_sha256 = rows_digest(files);
  manifest_.files.clear();
  for (const FileRows& rows : files) {
    ManifestFile file;
    file.record.fname = rows.fname;
    for (const ChangeRow& row : rows.rows) {
      RowRecord planned;
      planned.line = row.line;
      planned.item = row.item;
      planned.new_text = row.cntnt;
      file.record.rows.push_back(std::move(planned));
    }
    if (!stopped_) {
      try {
        file.before_sha256 = digest_of(files_, rows.fname, stopped);
      } catch (const HashingStopped&) {
        stopped_ = true;
      }
    }
    manifest_.files.push_back(std::move(file));
  }
  rows_read_ = true;
}

std::optional<Manifest> ManifestRecorder::finish(const RunRecord& record, ManifestTable table,
                                                 const HashStop& stop_requested) const {
  if (!rows_read_ || stopped_) return std::nullopt;
  const HashStop stopped = from_now_on(stop_requested);
  Manifest manifest = manifest_;
  table.rows_sha256 = manifest_.table.rows_sha256;
  manifest.table = std::move(table);
  try {
    for (ManifestFile& file : manifest.files) {
      file.record = record_of(file.record, record);
      file.after_sha256 = digest_of(files_, file.record.fname, stopped);
    }
  } catch (const HashingStopped&) {
    return std::nullopt;
  }
  return manifest;
}

}  // namespace kelvane
