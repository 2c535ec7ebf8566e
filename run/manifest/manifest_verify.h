// Checking files against their manifest: each file the run left is hashed
// again and compared with the digest recorded after the run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kelvane {

// A file whose content no longer matches its manifest, and how.
struct VerifyMismatch {
  std::string fname;
  std::string problem;  // "changed since the run", "missing", ...
};

// What a check found: how many files the manifest lists, and the ones that
// no longer match, in the manifest's order.
struct VerifyResult {
  std::size_t files = 0;
  std::vector<VerifyMismatch> mismatches;
};

// Hashes every file `manifest` lists, relative names taken from the working
// folder as in the run. Throws ManifestError naming the manifest when it
// cannot be read or is not a manifest.
VerifyResult verify_manifest(const std::filesystem::path& manifest);

// "crop.par: changed since the run", with control bytes in the name written out.
std::string mismatch_line(const VerifyMismatch& mismatch);

}  // namespace kelvane
