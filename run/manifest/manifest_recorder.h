// Gathers a run's manifest as the run goes: the rows and each file's digest
// before anything is touched, then, however the run ends, each file's digest
// after and what became of its rows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "file_system.h"
#include "manifest.h"
#include "run_record.h"
#include "run_rows.h"
#include "sha256.h"

namespace kelvane {

class ManifestRecorder {
 public:
  // The files are hashed as `files` reads them.
  ManifestRecorder(std::string version, std::vector<std::string> arguments, FileSystem& files);

  // The rows of the run, read and not yet applied: their digest, and each
  // file's as it is now. A stop that `stop_requested` shows while it hashes
  // ends the hashing, and no manifest is made.
  void rows_read(const std::vector<FileRows>& files, const HashStop& stop_requested = {});
  // The manifest with each file as it is now and its record from the run,
  // and `table` with the rows' digest; nothing when the run ended before it
  // read its rows, or a stop came while the files were hashed (a manifest
  // missing digests would tell --verify of files that are not there).
  std::optional<Manifest> finish(const RunRecord& record, ManifestTable table,
                                 const HashStop& stop_requested = {}) const;

 private:
  FileSystem& files_;
  Manifest manifest_;
  bool rows_read_ = false;
  bool stopped_ = false;
};

}  // namespace kelvane
