// Page 0 of a Jet 4 or ACE file holds, from offset 0x18, 128 bytes encoded
// with RC4 under a fixed key. In them: the encoding key at 0x3e (zero when
// the pages are not encrypted) and, at 0x42, the database password (40 bytes
// of UCS-2), each byte XORed with the 4 bytes of the whole part of the
// creation date (a double at 0x72); an empty password leaves only the mask.
#include "access_header.h"

#include <nettle/arcfour.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "database_errors.h"
#include "database_path.h"

namespace kelvane {
namespace {

constexpr std::size_t kEncodedStart = 0x18;
constexpr std::size_t kEncodedSize = 128;
constexpr std::size_t kVersionOffset = 0x14;
constexpr std::size_t kKeyOffset = 0x3e;
constexpr std::size_t kPasswordOffset = 0x42;
constexpr std::size_t kPasswordSize = 40;
constexpr std::size_t kDateOffset = 0x72;
constexpr std::array<std::uint8_t, 4> kHeaderKey = {0xc7, 0xda, 0x39, 0x6b};

std::array<std::uint8_t, kEncodedSize> decoded_part(std::string_view header) {
  std::array<std::uint8_t, kEncodedSize> part{};
  arcfour_ctx rc4{};
  arcfour_set_key(&rc4, kHeaderKey.size(), kHeaderKey.data());
  arcfour_crypt(&rc4, part.size(), part.data(), reinterpret_cast<const std::uint8_t*>(header.data() + kEncodedStart));
  return part;
}

std::array<std::uint8_t, 4> password_mask(const std::array<std::uint8_t, kEncodedSize>& part) {
  double date = 0;
  std::memcpy(&date, part.data() + (kDateOffset - kEncodedStart), sizeof date);
  // A damaged date must not make the conversion undefined.
  const double clamped = std::clamp(date, -2147483648.0, 2147483647.0);
  const auto whole = static_cast<std::uint32_t>(static_cast<std::int32_t>(clamped == clamped ? clamped : 0));
  return {static_cast<std::uint8_t>(whole), static_cast<std::uint8_t>(whole >> 8),
          static_cast<std::uint8_t>(whole >> 16), static_cast<std::uint8_t>(whole >> 24)};
}

}  // namespace

AccessProtection access_protection(std::string_view header) {
  AccessProtection protection;
  if (header.size() < kEncodedStart + kEncodedSize) return protection;
  const auto part = decoded_part(header);
  const auto at = [&](std::size_t offset) { return part[offset - kEncodedStart]; };
  for (std::size_t i = 0; i < 4; ++i) protection.encrypted |= at(kKeyOffset + i) != 0;
  // Jet 3 has no date mask and a shorter password: leave it be.
  if (header[kVersionOffset] == 0) return protection;
  const auto mask = password_mask(part);
  for (std::size_t i = 0; i < kPasswordSize; ++i) protection.password |= (at(kPasswordOffset + i) ^ mask[i % 4]) != 0;
  return protection;
}

void refuse_protected_access_file(FileSystem& files, const std::string& path, std::string_view header) {
  const AccessProtection protection = access_protection(header);
  const std::string start = "cannot open database \"" + shown_path(files, path) + "\": ";
  const std::string remedy =
      "; remove it in Access (open the file with its password, then File > Info > Decrypt Database or "
      "Database Tools > Set Database Password), or export the table to a CSV file";
  if (protection.encrypted) throw DatabaseError(start + "the file is encrypted, and libmdb cannot read an encrypted file" + remedy);
  if (protection.password) throw DatabaseError(start + "the file is protected by a database password" + remedy);
}

}  // namespace kelvane
