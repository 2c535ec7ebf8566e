// libzip checks each part's CRC as the part is read to its end; the limits
// count the bytes actually unpacked, never the sizes the file declares.
#include "zip_archive.h"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>

#include "database_errors.h"
#include "table_file.h"

namespace kelvane {
namespace {

constexpr std::size_t kPieceSize = 1 << 16;

// Closes the archive without writing anything back, and releases the descriptor libzip took over.
struct ZipCloser {
  void operator()(zip_t* zip) const { zip_discard(zip); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Rounds down to whole MiB: 1,572,864 bytes reads as "1 MiB".
std::string mib(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

struct ZipArchive::Handle {
  std::unique_ptr<zip_t, ZipCloser> zip;
};

ZipArchive::ZipArchive(const std::string& path, ZipLimits limits)
    : path_(path), limits_(limits), handle_(std::make_unique<Handle>()) {
  const RegularFile file(path);
  // libzip gets a descriptor of its own because it closes the one it takes over, while `file`
  // closes the first at the end of this constructor. When zip_fdopen fails, the duplicate is still
  // ours to close.
  const int fd = file.duplicate();
  int error = 0;
  handle_->zip.reset(zip_fdopen(fd, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!handle_->zip) {
    ::close(fd);
    zip_error_t reason;
    zip_error_init_with_code(&reason, error);
    const std::string why = zip_error_strerror(&reason);
    zip_error_fini(&reason);
    throw DatabaseError("cannot open spreadsheet \"" + path + "\": it is not a zip file that can be read (" + why + ")");
  }
}

// Defined here, where Handle is a complete type and can be deleted.
ZipArchive::~ZipArchive() = default;

// Always throws, so callers go on without a return after it.
void ZipArchive::fail(const std::string& part, const std::string& why) const {
  throw DatabaseError("spreadsheet \"" + path_ + "\", part " + part + ": " + why);
}

bool ZipArchive::has(const std::string& part) const {
  return zip_name_locate(handle_->zip.get(), part.c_str(), 0) >= 0;
}

// Pieces are handed over before the end of the part is reached, so damage or a limit may throw
// after `on_piece` has already received data. Each view points into a buffer that the next piece
// overwrites. `unpacked_` adds up over all calls: a part read twice counts twice.
void ZipArchive::read(const std::string& part, const std::function<void(std::string_view)>& on_piece) {
  zip_t* zip = handle_->zip.get();
  const zip_int64_t index = zip_name_locate(zip, part.c_str(), 0);
  if (index < 0) fail(part, "the part is missing; the file is damaged or not a spreadsheet");
  zip_stat_t status;
  zip_stat_init(&status);
  if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &status) != 0) fail(part, zip_strerror(zip));
  if ((status.valid & ZIP_STAT_ENCRYPTION_METHOD) && status.encryption_method != ZIP_EM_NONE) {
    fail(part, "the part is encrypted: save the workbook without a password");
  }
  // An undeclared packed size becomes 0, which check_limits counts as 1 byte.
  const std::uint64_t packed = (status.valid & ZIP_STAT_COMP_SIZE) ? status.comp_size : 0;
  // What the file declares is checked first, so that an honest bomb costs
  // nothing; the bytes unpacked are counted all the same, since a file may
  // declare less than it holds.
  if (status.valid & ZIP_STAT_SIZE) check_limits(part, status.size, unpacked_ + status.size, packed);
  std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0));
  if (!file) fail(part, zip_strerror(zip));
  std::array<char, kPieceSize> piece{};
  std::uint64_t part_bytes = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), piece.data(), piece.size());
    if (got < 0) fail(part, std::string("the part is damaged (") + zip_file_strerror(file.get()) + ")");
    if (got == 0) return;
    part_bytes += static_cast<std::uint64_t>(got);
    unpacked_ += static_cast<std::uint64_t>(got);
    // Checked before the piece is passed on, so `on_piece` never receives bytes past a limit.
    check_limits(part, part_bytes, unpacked_, packed);
    on_piece(std::string_view(piece.data(), static_cast<std::size_t>(got)));
  }
}

void ZipArchive::check_limits(const std::string& part, std::uint64_t part_bytes, std::uint64_t all_bytes,
                              std::uint64_t packed) const {
  if (all_bytes > limits_.most_bytes) {
    fail(part, "the workbook unpacks to more than " + mib(limits_.most_bytes) +
                   ", the most a table may hold; split it into smaller workbooks");
  }
  // Small parts are exempt from the ratio. With ratio_free_bytes at 1,000, most_ratio at 100 and
  // 50 bytes packed, 5,000 bytes pass and 5,001 fail.
  if (part_bytes > limits_.ratio_free_bytes && part_bytes > limits_.most_ratio * std::max<std::uint64_t>(packed, 1)) {
    fail(part, "the part unpacks to more than " + std::to_string(limits_.most_ratio) +
                   " times its packed size, as no spreadsheet does (a zip bomb?)");
  }
}

// The size is tested before appending, so `bytes` never outgrows `most`; exactly `most` bytes are
// accepted. These bytes count towards the archive's total too.
std::string ZipArchive::read_small(const std::string& part, std::size_t most) {
  std::string bytes;
  read(part, [&](std::string_view piece) {
    if (bytes.size() + piece.size() > most) fail(part, "the part is larger than " + std::to_string(most) + " bytes");
    bytes += piece;
  });
  return bytes;
}

}  // namespace kelvane
