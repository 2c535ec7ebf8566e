// Keeping a file's metadata on its replacement. The seam copies the ACLs
// and attributes with libattr and libacl, the libraries GNU tools use, so
// that what counts as an ACL and which attributes are the kernel's own
// (/etc/xattr.conf) is decided in one place; here is the order and what a
// refusal means.
#include "metadata_copy.h"

#include <cerrno>
#include <string>

#include "file_errors.h"
#include "posix_file.h"

namespace kelvane {
namespace {

void copy_owner_and_group(WritableFile& target, const struct stat& source_status,
                          const std::filesystem::path& target_path) {
  int error = target.set_owner(source_status.st_uid, source_status.st_gid);
  if (error == 0) return;
  if (error != EPERM) throw_file_error(error, target_path, "cannot set the owner of temporary file");
  // Not privileged: a member of the file's group may still give it that
  // group; otherwise the new file has the caller's, as a new file would.
  error = target.set_owner(static_cast<uid_t>(-1), source_status.st_gid);
  if (error != 0 && error != EPERM)
    throw_file_error(error, target_path, "cannot set the group of temporary file");
}

[[noreturn]] void refuse_metadata(const std::filesystem::path& source_path, const std::string& what,
                                  const std::string& details) {
  throw RefusedFileError(source_path, "has " + what + " that cannot be kept on its new copy (" +
                                          details + ")");
}

}  // namespace

void copy_metadata(FileSystem& files, ReadableFile& source, const struct stat& source_status,
                   const std::filesystem::path& source_path, WritableFile& target,
                   const std::filesystem::path& target_path) {
  // The owner first: a change of owner clears set-id bits and may reset
  // what is set after it.
  copy_owner_and_group(target, source_status, target_path);
  std::string details;
  if (files.copy_attributes(source, source_path, target, target_path, details) != 0)
    refuse_metadata(source_path, "extended attributes", details);
  // The ACL, or the mode where there is none; either way the group bits stay
  // the ACL's mask, so the group gains nothing.
  if (files.copy_permissions(source, source_path, target, target_path, details) != 0)
    refuse_metadata(source_path, "permissions or an ACL", details);
}

}  // namespace kelvane
