// SHA-256 digests through nettle.
#include "sha256.h"

#include <nettle/base16.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <system_error>

#include "file_kind.h"
#include "posix_file.h"
#include "printable_text.h"

namespace kelvane {
namespace {

// Small enough to stay in the cache between the read and the hashing, and
// to come from the heap rather than a mapping of its own: a run folder's
// check hashes a few files of some 100 KiB each, where a fresh 1 MiB
// mapping cost more in page faults than the reads themselves.
constexpr std::size_t kReadSize = std::size_t{64} << 10;

// Opens `path` without following a link at its end; a link is resolved
// first and its target opened so.
int open_resolved(FileSystem& files, const std::filesystem::path& path, std::unique_ptr<ReadableFile>& file) {
  int error = files.open_not_following(path, file);
  // ELOOP is how an open that follows no link reports one at the end of the path; success and
  // other errors go straight back.
  if (error != ELOOP) return error;
  std::filesystem::path target;
  if (const int resolve_error = files.resolve(path, target)) return resolve_error;
  // This open follows no link either, so a target replaced by a link in the meantime gives an
  // error instead of being followed.
  return files.open_not_following(target, file);
}

}  // namespace

Sha256::Sha256() { sha256_init(&context_); }

void Sha256::add(std::string_view bytes) {
  sha256_update(&context_, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

std::string Sha256::hex() {
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  // nettle resets the context once the digest is written, so calling hex() again without add()
  // gives the digest of no bytes.
  sha256_digest(&context_, digest.size(), digest.data());
  // Two characters for each byte, so 32 bytes make 64 characters; the encoder adds no terminating
  // null.
  std::string text(BASE16_ENCODE_LENGTH(digest.size()), '\0');
  // nettle's base16 writes lowercase digits.
  base16_encode_update(text.data(), digest.size(), digest.data());
  return text;
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 digest;
  digest.add(bytes);
  return digest.hex();
}

NotRegularFileError::NotRegularFileError(const std::filesystem::path& path, std::string kind)
    : FileError("\"" + escape_control_bytes(path.string()) + "\" is not a regular file (it is " + kind + "): not read",
                path),
      kind_(std::move(kind)) {}

std::optional<std::string> file_sha256(FileSystem& files, const std::filesystem::path& path, std::string_view what,
                                       const HashStop& stopped) {
  std::unique_ptr<ReadableFile> file;
  const int error = open_resolved(files, path, file);
  if (error == ENOENT) return std::nullopt;
  if (error) throw_file_error(error, path, "cannot read the " + std::string(what));
  struct stat status {};
  if (const int status_error = file->status(status))
    throw_file_error(status_error, path, "cannot examine the " + std::string(what));
  if (!S_ISREG(status.st_mode)) throw NotRegularFileError(path, file_kind_name(status.st_mode, "no regular file"));
  Sha256 digest;
  const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kReadSize);
  for (;;) {
    if (stopped && stopped()) throw HashingStopped();
    std::size_t got = 0;
    if (const int read_error = file->read(buffer.get(), kReadSize, got))
      throw_file_error(read_error, path, "cannot read the " + std::string(what));
    if (got == 0) return digest.hex();
    digest.add({buffer.get(), got});
  }
}

}  // namespace kelvane
