// The ".bak" copy of a parameter file.
#include "backup_copy.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "file_errors.h"
#include "parameter_path.h"

namespace kelvane {

void make_backup_copy(std::string_view fname) {
  const std::filesystem::path source = parameter_file_path(fname);
  std::error_code error;
  // This overload reports through the error code and returns false instead of throwing, so a path
  // that cannot be examined is skipped like a missing one.
  if (fname.empty() || !std::filesystem::exists(source, error)) {
    return;
  }
  const std::filesystem::path target = backup_file_path(fname);
  // Without overwrite_existing, an older backup would make the copy fail. A successful copy clears
  // the error code.
  std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing,
                             error);
  if (error) {
    throw FileIoError(error.value(), source,
                      "cannot make the backup copy \"" + target.string() + "\" of \"" +
                          source.string() + "\": " + error.message() +
                          "; the file was not changed");
  }
}

}  // namespace kelvane
