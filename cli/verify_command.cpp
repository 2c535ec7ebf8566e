// --verify on the command line.
#include "verify_command.h"

#include <exception>

#include "errors.h"
#include "exit_status.h"
#include "manifest.h"
#include "manifest_verify.h"

namespace kelvane {

// Runs the manifest check and turns its outcome into text and an exit status. Mismatch lines go to
// `out` ahead of the `quiet` test, so `quiet` drops only the closing counts on `err`; an error or
// a stop is reported there either way. Once the check has finished, the status depends on the
// mismatch list alone.
int verify_command(FileSystem& files, const std::string& manifest_path, std::ostream& out, std::ostream& err,
                   bool quiet, const StopSignals* signals) {
  const std::string manifest = manifest_path.empty() ? std::string(kManifestFileName) : manifest_path;
  VerifyResult result;
  try {
    result = verify_manifest(files, manifest, [signals] { return signals && signals->count() > 0; });
  } catch (const HashingStopped&) {
    err << "kelvane: --verify stopped before it checked every file of " << manifest << std::endl;
    // The stop test passed above answers true only with a non-null `signals`, and this dereference
    // relies on that. SIGINT, number 2, gives 130.
    return signals->exit_status();
  } catch (const Error& error) {
    err << "kelvane: " << error.what() << std::endl;
    return kExitRunFailed;
  }
  for (const VerifyMismatch& mismatch : result.mismatches) out << mismatch_line(mismatch) << '\n';
  out.flush();
  if (quiet) return result.mismatches.empty() ? kExitSuccess : kExitRunFailed;
  err << "kelvane: " << result.matching_files << " of " << result.files << (result.files == 1 ? " file" : " files")
      << " match " << manifest;
  if (result.template_entries > 0) {
    err << "; " << result.matching_template_entries << " of " << result.template_entries
        << (result.template_entries == 1 ? " template link or file is" : " template links and files are")
        << " as built";
  }
  err << std::endl;
  return result.mismatches.empty() ? kExitSuccess : kExitRunFailed;
}

}  // namespace kelvane
