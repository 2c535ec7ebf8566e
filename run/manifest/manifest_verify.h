// Checking files against their manifest: each file the run left is hashed
// again and compared with the digest recorded after the run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sha256.h"

namespace kelvane {

// A file whose content no longer matches its manifest, and how.
struct VerifyMismatch {
  std::string fname;
  std::string problem;  // "changed since the run", "missing", ...
};

// What a check found: how many files the manifest lists and how many of
// them match, how many links and template files a run folder's record
// lists and how many of them are as built, and what no longer matches:
// the files in the manifest's order, then the template's entries.
struct VerifyResult {
  std::size_t files = 0;
  std::size_t matching_files = 0;
  std::size_t template_entries = 0;
  std::size_t matching_template_entries = 0;
  std::vector<VerifyMismatch> mismatches;
};

// Hashes every file `manifest` lists, relative names taken from the working
// folder as in the run. A name is read only where it leads to a regular file
// inside that folder: an absolute name, one that leads out by "..", or one
// whose links lead out is a mismatch saying so, and nothing of it is read.
// `stopped` is asked between reads: HashingStopped. Throws ManifestError
// naming the manifest when it cannot be read or is not a manifest.
VerifyResult verify_manifest(FileSystem& files, const std::filesystem::path& manifest, const HashStop& stopped = {});

// "crop.par: changed since the run", with control bytes in the name written
// out and a long name shortened in the middle.
std::string mismatch_line(const VerifyMismatch& mismatch);

}  // namespace kelvane
