// Checks a database file's header and size before a library opens it.
#include "database_file_kind.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "database_errors.h"
#include "database_path.h"

namespace kelvane {
namespace {

constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr std::string_view kJetMagic = "Standard Jet DB";
constexpr std::string_view kAceMagic = "Standard ACE DB";
constexpr std::size_t kAccessMagicOffset = 4;
// Byte 0x14 holds the format version: 0 for Jet 3 (2048-byte pages), higher
// for Jet 4 and ACE (4096-byte pages).
constexpr std::size_t kAccessVersionOffset = 0x14;
constexpr std::size_t kHeaderSize = 32;

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  throw DatabaseError("cannot open database \"" + full_path(path) + "\": " + why);
}

std::uintmax_t regular_file_size(const std::string& path) {
  std::error_code error;
  // The system's own words for the system's refusals.
  const auto status = std::filesystem::status(path, error);
  if (error) refuse(path, error.message());
  if (std::filesystem::is_directory(status)) refuse(path, std::make_error_code(std::errc::is_a_directory).message());
  if (!std::filesystem::is_regular_file(status)) refuse(path, "not a regular file");
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) refuse(path, error.message());
  if (size == 0) refuse(path, "the file is empty");
  return size;
}

std::string read_header(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) refuse(path, std::make_error_code(std::errc(errno)).message());
  std::string header(kHeaderSize, '\0');
  file.read(header.data(), static_cast<std::streamsize>(header.size()));
  header.resize(static_cast<std::size_t>(file.gcount()));
  return header;
}

bool is_access_header(std::string_view header) {
  if (header.size() <= kAccessVersionOffset) return false;
  const std::string_view magic = header.substr(kAccessMagicOffset, kJetMagic.size());
  return magic == kJetMagic || magic == kAceMagic;
}

}  // namespace

DatabaseKind database_kind_of(const std::string& path) {
  const std::uintmax_t size = regular_file_size(path);
  const std::string header = read_header(path);
  if (header.starts_with(kSqliteMagic)) return DatabaseKind::kSqlite;
  if (!is_access_header(header)) refuse(path, "not an Access or SQLite database");
  const std::uintmax_t page_size = header[kAccessVersionOffset] == 0 ? 2048 : 4096;
  if (size % page_size != 0) {
    refuse(path, "the file is cut short or damaged (" + std::to_string(size) +
                     " bytes is not a whole number of " + std::to_string(page_size) + "-byte pages)");
  }
  return DatabaseKind::kAccess;
}

}  // namespace kelvane
