// Reading a manifest's JSON back.
#include "manifest_json.h"

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>

#include "file_system.h"
#include "manifest_error.h"
#include "path_text.h"

namespace kelvane {
namespace {

constexpr std::size_t kReadSize = std::size_t{1} << 16;

std::string read_whole(const std::filesystem::path& path, FileSystem& files) {
  std::unique_ptr<ReadableFile> file;
  int error = files.open_for_reading(path, file);
  std::string text;
  while (error == 0) {
    const std::size_t used = text.size();
    text.resize(used + kReadSize);
    std::size_t got = 0;
    error = file->read(text.data() + used, kReadSize, got);
    text.resize(used + got);
    if (got == 0) return text;
  }
  throw ManifestError(path, "cannot be read: " + std::generic_category().message(error));
}

}  // namespace

ManifestError::ManifestError(std::filesystem::path path, const std::string& reason)
    : std::runtime_error("manifest " + path_text(path) + " " + reason), path_(std::move(path)) {}

nlohmann::json read_manifest_json(const std::filesystem::path& manifest, FileSystem& files) {
  nlohmann::json json = nlohmann::json::parse(read_whole(manifest, files), nullptr, false);
  if (json.is_discarded() || !json.is_object())
    throw ManifestError(manifest, "is not a manifest (no JSON object)");
  return json;
}

}  // namespace kelvane
