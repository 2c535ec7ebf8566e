// minizip (with zlib alone) rather than a zip library that pulls in a
// crypto library: every run without a spreadsheet pays for loading what
// the program links. minizip checks each part's CRC when the part is
// closed; the limits count the bytes actually unpacked, after a first look
// at the sizes the file declares.
#include "zip_archive.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <array>
#include <unordered_map>

#include "database_errors.h"
#include "database_file.h"

namespace kelvane {
namespace {

constexpr std::size_t kPieceSize = 1 << 16;
constexpr unsigned long kEncryptedFlag = 1;
// A workbook has tens of parts; minizip finds a part by reading the whole
// directory, so the parts are listed once, and a directory of thousands is
// refused at once.
constexpr std::uint64_t kMostParts = 10000;
constexpr std::size_t kLongestName = 4096;

std::string mib(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

struct UnzipCloser {
  void operator()(void* file) const { unzClose(file); }
};

// Closes the part being read; a CRC that does not match is told by the
// close, which read() makes itself.
class OpenPart {
 public:
  explicit OpenPart(unzFile file) : file_(file) {}
  ~OpenPart() {
    if (open_) unzCloseCurrentFile(file_);
  }
  OpenPart(const OpenPart&) = delete;
  OpenPart& operator=(const OpenPart&) = delete;

  int close() {
    open_ = false;
    return unzCloseCurrentFile(file_);
  }

 private:
  unzFile file_;
  bool open_ = true;
};

}  // namespace

struct ZipArchive::Handle {
  std::unique_ptr<void, UnzipCloser> zip;
  std::unordered_map<std::string, unz64_file_pos> parts;
};

ZipArchive::ZipArchive(FileSystem& files, const std::string& path, ZipLimits limits)
    : path_(path), limits_(limits), handle_(std::make_unique<Handle>()) {
  // Refuses what is not a regular file before minizip opens it by name.
  { const DatabaseFile file(files, path); }
  handle_->zip.reset(unzOpen64(path.c_str()));
  if (!handle_->zip) {
    throw DatabaseError("cannot open spreadsheet \"" + path + "\": it is not a zip file that can be read");
  }
  list_parts();
}

void ZipArchive::list_parts() {
  unzFile zip = handle_->zip.get();
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
    throw DatabaseError("cannot open spreadsheet \"" + path_ + "\": its zip directory is damaged");
  }
  if (global.number_entry > kMostParts) {
    throw DatabaseError("cannot open spreadsheet \"" + path_ + "\": it holds " + std::to_string(global.number_entry) +
                        " parts, more than the " + std::to_string(kMostParts) + " a workbook may have");
  }
  std::array<char, kLongestName + 1> name{};
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    unz64_file_pos position{};
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzGetFilePos64(zip, &position) != UNZ_OK) {
      throw DatabaseError("cannot open spreadsheet \"" + path_ + "\": its zip directory is damaged");
    }
    // Programs disagree on which of two parts of one name counts: minizip
    // would give the first, spreadsheet programs show the last. A damaged
    // or crafted file is refused rather than read either way.
    if (!handle_->parts.emplace(std::string(name.data()), position).second) {
      throw DatabaseError("cannot open spreadsheet \"" + path_ + "\": it holds two parts named " +
                          std::string(name.data()) +
                          "; the file is damaged or was made to mislead: save it again from the spreadsheet program");
    }
  }
}

ZipArchive::~ZipArchive() = default;

void ZipArchive::fail(const std::string& part, const std::string& why) const {
  throw DatabaseError("spreadsheet \"" + path_ + "\", part " + part + ": " + why);
}

bool ZipArchive::has(const std::string& part) const { return handle_->parts.contains(part); }

void ZipArchive::read(const std::string& part, const std::function<void(std::string_view)>& on_piece) {
  unzFile zip = handle_->zip.get();
  const auto found = handle_->parts.find(part);
  if (found == handle_->parts.end() || unzGoToFilePos64(zip, &found->second) != UNZ_OK) {
    fail(part, "the part is missing; the file is damaged or not a spreadsheet");
  }
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    fail(part, "the part's entry is damaged");
  }
  if (info.flag & kEncryptedFlag) fail(part, "the part is encrypted: save the workbook without a password");
  const std::uint64_t packed = info.compressed_size;
  // What the file declares is checked first, so that an honest bomb costs
  // nothing; the bytes unpacked are counted all the same, since a file may
  // declare less than it holds.
  check_limits(part, info.uncompressed_size, unpacked_ + info.uncompressed_size, packed);
  if (unzOpenCurrentFile(zip) != UNZ_OK) fail(part, "the part cannot be unpacked (an unknown method?)");
  OpenPart open(zip);
  std::array<char, kPieceSize> piece{};
  std::uint64_t part_bytes = 0;
  for (;;) {
    const int got = unzReadCurrentFile(zip, piece.data(), static_cast<unsigned>(piece.size()));
    if (got < 0) fail(part, "the part is damaged (its packed data cannot be unpacked)");
    if (got == 0) break;
    part_bytes += static_cast<std::uint64_t>(got);
    unpacked_ += static_cast<std::uint64_t>(got);
    check_limits(part, part_bytes, unpacked_, packed);
    on_piece(std::string_view(piece.data(), static_cast<std::size_t>(got)));
  }
  if (open.close() != UNZ_OK) fail(part, "the part is damaged (its check sum does not match)");
}

void ZipArchive::check_limits(const std::string& part, std::uint64_t part_bytes, std::uint64_t all_bytes,
                              std::uint64_t packed) const {
  if (all_bytes > limits_.most_bytes) {
    fail(part, "the workbook unpacks to more than " + mib(limits_.most_bytes) +
                   ", the most a table may hold; split it into smaller workbooks");
  }
  if (part_bytes > limits_.ratio_free_bytes && part_bytes > limits_.most_ratio * std::max<std::uint64_t>(packed, 1)) {
    fail(part, "the part unpacks to more than " + std::to_string(limits_.most_ratio) +
                   " times its packed size, as no spreadsheet does (a zip bomb?)");
  }
}

std::string ZipArchive::read_small(const std::string& part, std::size_t most) {
  std::string bytes;
  read(part, [&](std::string_view piece) {
    if (bytes.size() + piece.size() > most) fail(part, "the part is larger than " + std::to_string(most) + " bytes");
    bytes += piece;
  });
  return bytes;
}

}  // namespace kelvane
