// File errors keep the message their thrower wrote: it knows the call and the
// path.
#include "file_errors.h"

#include <utility>

namespace kelvane {

FileIoError::FileIoError(int code, std::filesystem::path path, const std::string& message)
    : FileError(message, std::move(path), code) {}

RefusedFileError::RefusedFileError(const std::filesystem::path& path, const std::string& reason)
    : FileError("parameter file \"" + path.string() + "\" " + reason + "; the file is left unchanged", path) {}

}  // namespace kelvane
