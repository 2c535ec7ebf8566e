// The rewrite's errors: a missing item's message names the file, the line and
// the item and says the file is unchanged; a file error keeps its thrower's.
#include "file_errors.h"

#include <utility>

namespace kelvane {

FileIoError::FileIoError(int code, std::filesystem::path path, const std::string& message)
    : std::runtime_error(message), code_(code), path_(std::move(path)) {}

namespace {

std::string missing_item_message(const std::filesystem::path& path, std::int32_t line,
                                 std::int32_t item) {
  return "parameter file \"" + path.string() + "\": line " + std::to_string(line) +
         " has no item " + std::to_string(item) + "; the file is left unchanged";
}

}  // namespace

MissingItemError::MissingItemError(std::filesystem::path path, std::int32_t line,
                                   std::int32_t item)
    : std::runtime_error(missing_item_message(path, line, item)),
      path_(std::move(path)),
      line_(line),
      item_(item) {}

}  // namespace kelvane
