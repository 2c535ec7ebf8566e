// Checks a database file's header and size before a library opens it.
#include "database_file_kind.h"

#include <string_view>

#include "database_errors.h"
#include "database_path.h"
#include "database_file.h"

namespace kelvane {
namespace {

// Tells the kind of a file by comparing its first bytes with known signatures, and refuses a file
// that matches none. read_database_head opens the file once, reads up to one header page and
// returns those bytes with the kind. Only an Access file has its size checked as well. The length
// 16 given here keeps the closing NUL in the signature, which a view made from the literal alone
// would lose.
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr std::string_view kJetMagic = "Standard Jet DB";
constexpr std::string_view kAceMagic = "Standard ACE DB";
constexpr std::string_view kZipMagic = "PK\x03\x04";
constexpr std::string_view kOle2Magic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::size_t kAccessMagicOffset = 4;
// Byte 0x14 holds the format version: 0 for Jet 3 (2048-byte pages), higher
// for Jet 4 and ACE (4096-byte pages).
constexpr std::size_t kAccessVersionOffset = 0x14;
// An Access file's header page; the protection check reads its first 0x98
// bytes.
constexpr std::size_t kHeadSize = 4096;

[[noreturn]] void refuse(FileSystem& files, const std::string& path, const std::string& why) {
  throw DatabaseError("cannot open database \"" + shown_path(files, path) + "\": " + why);
}

// Both Access signatures are 15 characters long, so one substr serves for both. The size check
// also lets check_whole_pages read the version byte at 0x14, which takes a header of at least 21
// bytes.
bool is_access_header(std::string_view header) {
  if (header.size() <= kAccessVersionOffset) return false;
  const std::string_view magic = header.substr(kAccessMagicOffset, kJetMagic.size());
  return magic == kJetMagic || magic == kAceMagic;
}

void check_whole_pages(FileSystem& files, const std::string& path, std::string_view header, std::uint64_t size) {
  const std::uint64_t page_size = header[kAccessVersionOffset] == 0 ? 2048 : 4096;
  // A file of 10240 bytes is five whole 2048-byte pages, but leaves 2048 bytes over with 4096-byte
  // pages and is refused.
  if (size % page_size != 0) {
    refuse(files, path, "the file is cut short or damaged (" + std::to_string(size) +
                     " bytes is not a whole number of " + std::to_string(page_size) + "-byte pages)");
  }
}

}  // namespace

DatabaseHead read_database_head(FileSystem& files, const std::string& path) {
  DatabaseFile file(files, path);
  // Without this check an empty file would be reported as one of an unknown kind.
  if (file.size() == 0) refuse(files, path, "the file is empty");
  DatabaseHead head;
  head.bytes = file.read_start(kHeadSize);
  const std::string_view bytes = head.bytes;
  if (bytes.starts_with(kSqliteMagic)) {
    head.kind = DatabaseKind::kSqlite;
  } else if (bytes.starts_with(kZipMagic)) {
    head.kind = DatabaseKind::kZipWorkbook;
  } else if (bytes.starts_with(kOle2Magic)) {
    head.kind = DatabaseKind::kXls;
  } else if (is_access_header(bytes)) {
    check_whole_pages(files, path, bytes, file.size());
    head.kind = DatabaseKind::kAccess;
  } else {
    refuse(files, path, "not an Access, SQLite or spreadsheet file (.xlsx, .xlsm, .ods, .xls)");
  }
  return head;
}

}  // namespace kelvane
