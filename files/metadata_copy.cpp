// Keeping a file's metadata on its replacement with libattr and libacl, the
// libraries GNU tools use, so that what counts as an ACL and which
// attributes are the kernel's own (/etc/xattr.conf) is decided in one place.
#include "metadata_copy.h"

#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "file_errors.h"
#include "posix_file.h"

namespace kelvane {
namespace {

// Collects the libraries' error reports as one text, each with the system's
// words for the errno that caused it.
struct CollectedErrors : error_context {
  CollectedErrors() : error_context{&collect, nullptr, nullptr} {}

  static void collect(error_context* context, const char* format, ...) {
    const int cause = errno;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    auto& self = *static_cast<CollectedErrors*>(context);
    if (!self.text.empty()) self.text += "; ";
    self.text += text;
    if (cause != 0) self.text += std::string(": ") + std::strerror(cause);
  }

  std::string text;
};

void copy_owner_and_group(int target_fd, const struct stat& source_status,
                          const std::filesystem::path& target_path) {
  if (::fchown(target_fd, source_status.st_uid, source_status.st_gid) == 0) return;
  if (errno != EPERM) throw_file_error(errno, target_path, "cannot set the owner of temporary file");
  // Not privileged: a member of the file's group may still give it that
  // group; otherwise the new file has the caller's, as a new file would.
  if (::fchown(target_fd, static_cast<uid_t>(-1), source_status.st_gid) != 0 && errno != EPERM)
    throw_file_error(errno, target_path, "cannot set the group of temporary file");
}

[[noreturn]] void refuse_metadata(const std::filesystem::path& source_path, const std::string& what,
                                  const std::string& details) {
  throw RefusedFileError(source_path, "has " + what + " that cannot be kept on its new copy (" +
                                          details + ")");
}

}  // namespace

void copy_metadata(int source_fd, const struct stat& source_status,
                   const std::filesystem::path& source_path, int target_fd,
                   const std::filesystem::path& target_path) {
  // The owner first: a change of owner clears set-id bits and may reset
  // what is set after it.
  copy_owner_and_group(target_fd, source_status, target_path);
  CollectedErrors attribute_errors;
  // With no check function libattr skips the ACLs (copied with the mode
  // below) and what /etc/xattr.conf says only the kernel may write.
  if (::attr_copy_fd(source_path.c_str(), source_fd, target_path.c_str(), target_fd, nullptr,
                     &attribute_errors) != 0)
    refuse_metadata(source_path, "extended attributes", attribute_errors.text);
  // perm_copy_fd sets the ACL, or the mode where there is none; either way
  // the group bits stay the ACL's mask, so the group gains nothing.
  CollectedErrors permission_errors;
  if (::perm_copy_fd(source_path.c_str(), source_fd, target_path.c_str(), target_fd,
                     &permission_errors) != 0)
    refuse_metadata(source_path, "permissions or an ACL", permission_errors.text);
}

}  // namespace kelvane
