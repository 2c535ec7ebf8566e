// SHA-256 digests through nettle.
#include "sha256.h"

#include <nettle/base16.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include "posix_file.h"

namespace kelvane {
namespace {

constexpr std::size_t kReadSize = std::size_t{1} << 20;

}  // namespace

Sha256::Sha256() { sha256_init(&context_); }

void Sha256::add(std::string_view bytes) {
  sha256_update(&context_, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

std::string Sha256::hex() {
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&context_, digest.size(), digest.data());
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

std::optional<std::string> file_sha256(const std::filesystem::path& path, std::string_view what,
                                       FileSystem& files) {
  std::unique_ptr<ReadableFile> file;
  const int error = files.open_for_reading(path, file);
  if (error == ENOENT) return std::nullopt;
  if (error) throw_file_error(error, path, "cannot read the " + std::string(what));
  Sha256 digest;
  std::vector<char> buffer(kReadSize);
  for (;;) {
    std::size_t got = 0;
    if (const int read_error = file->read(buffer.data(), buffer.size(), got))
      throw_file_error(read_error, path, "cannot read the " + std::string(what));
    if (got == 0) return digest.hex();
    digest.add({buffer.data(), got});
  }
}

}  // namespace kelvane
