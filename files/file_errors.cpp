// File errors keep the message their thrower wrote: it knows the call and the
// path.
#include "file_errors.h"

#include <utility>

namespace kelvane {

FileIoError::FileIoError(int code, std::filesystem::path path, const std::string& message)
    : std::runtime_error(message), code_(code), path_(std::move(path)) {}

RefusedFileError::RefusedFileError(std::filesystem::path path, const std::string& reason)
    : std::runtime_error("parameter file \"" + path.string() + "\" " + reason +
                         "; the file is left unchanged"),
      path_(std::move(path)) {}

}  // namespace kelvane
