// Every number the file declares (sector numbers, counts, sizes) is checked
// against the bytes there are before it is used: a sector past the end, a
// chain that loops and a size larger than its chain are errors, and nothing
// is allocated by a declared size before that size is known to be held by
// the file. Allocation chains are walked with a record of the sectors seen,
// so a loop ends at its first repeat.
#include "compound_file.h"

#include <algorithm>
#include <cstring>

#include "database_errors.h"

namespace kelvane {
namespace {

// Opening runs header, allocation table and directory in that order, since each step walks on what
// the one before stored: the header gives the sector size and the starts of the chains, the table
// links sectors into chains, and the directory is itself such a chain. A later stream() searches
// the entries below the root and copies the bytes out, from whole sectors through read_chain or
// from 64-byte pieces through read_mini. Damage found on the way goes to fail, which throws, so a
// half-read object never reaches a caller. The bytes stay a view of the caller's buffer.
constexpr std::string_view kSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
// Caps sector_count_, so a number that sector() accepts can never be one of the special markers
// above it, such as kEndOfChain.
constexpr std::uint32_t kLastRegular = 0xFFFFFFFA;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
constexpr std::size_t kHeaderFatSlots = 109;
constexpr std::size_t kEntryBytes = 128;
constexpr unsigned kMiniShift = 6;
constexpr std::uint8_t kStreamEntry = 2;
constexpr std::uint8_t kRootEntry = 5;

// Little-endian: the loop starts at the highest byte, so 01 02 00 00 gives 0x0201, or 513. The
// cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the others.
// There is no range check here; callers make sure that four bytes follow `at`.
std::uint32_t u32_of(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::uint16_t u16_of(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Only a-z is folded, on both sides. Lengths are compared as UTF-16 units against bytes, which
// agree only for ASCII names, so `name` has to be ASCII.
bool same_ascii_name(const std::u16string& stored, std::string_view name) {
  if (stored.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t c = stored[i] >= u'a' && stored[i] <= u'z' ? stored[i] - 32 : stored[i];
    const char n = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 32) : name[i];
    if (c != static_cast<unsigned char>(n)) return false;
  }
  return true;
}

}  // namespace

CompoundFile::CompoundFile(std::string_view bytes, std::string path) : bytes_(bytes), path_(std::move(path)) {
  read_header();
  read_fat();
  read_directory();
}

void CompoundFile::fail(const std::string& why) const {
  throw DatabaseError("cannot open spreadsheet \"" + path_ + "\": it is damaged: " + why);
}

std::uint32_t CompoundFile::u32_at(std::uint64_t offset) const { return u32_of(bytes_, static_cast<std::size_t>(offset)); }

// The header fills one whole sector, so sector 0 starts at 1 << 9 = 512, or at 4096 with the
// larger sectors. The view returned may be shorter than a sector, because a cut last sector is
// counted too; callers compare its size before reading at fixed offsets.
std::string_view CompoundFile::sector(std::uint32_t number) const {
  if (number >= sector_count_) {
    fail("sector " + std::to_string(number) + " lies past the end of the file (" + std::to_string(sector_count_) + " sectors)");
  }
  const std::uint64_t offset = (std::uint64_t{number} + 1) << sector_shift_;
  return bytes_.substr(static_cast<std::size_t>(offset), std::size_t{1} << sector_shift_);
}

void CompoundFile::read_header() {
  // With 512 bytes present, the fixed offsets read below are in range, up to the last header slot,
  // which ends at 0x4C + 4 * 109 = 512.
  if (bytes_.size() < 512 || bytes_.substr(0, kSignature.size()) != kSignature) {
    fail("it is shorter than a compound file's header, or has no compound file signature");
  }
  const std::uint16_t major = u16_of(bytes_, 0x1A);
  sector_shift_ = u16_of(bytes_, 0x1E);
  if (u16_of(bytes_, 0x1C) != 0xFFFE || !((major == 3 && sector_shift_ == 9) || (major == 4 && sector_shift_ == 12)) ||
      u16_of(bytes_, 0x20) != kMiniShift || u32_at(0x38) != 4096) {
    fail("its header names a version, byte order or sector size no compound file has");
  }
  const std::uint64_t sector_bytes = std::uint64_t{1} << sector_shift_;
  if (bytes_.size() < sector_bytes) fail("it ends inside its header");
  // Rounds a partial last sector up: with 512-byte sectors, a file of 1300 bytes gives 1299 >> 9 =
  // 2 sectors, the second holding just 276 bytes.
  sector_count_ = static_cast<std::uint32_t>(
      std::min<std::uint64_t>((bytes_.size() - sector_bytes + sector_bytes - 1) >> sector_shift_, kLastRegular));
  fat_count_ = u32_at(0x2C);
  directory_start_ = u32_at(0x30);
  mini_fat_start_ = u32_at(0x3C);
  mini_fat_count_ = u32_at(0x40);
  difat_start_ = u32_at(0x44);
  difat_count_ = u32_at(0x48);
  // These counts later limit how many sectors are read, so none may exceed what the file has. Zero
  // allocation sectors is refused because the directory could not be followed without a table.
  if (fat_count_ == 0 || fat_count_ > sector_count_ || difat_count_ > sector_count_ || mini_fat_count_ > sector_count_) {
    fail("its header declares " + std::to_string(fat_count_) + " allocation sectors, " + std::to_string(difat_count_) +
         " DIFAT sectors and " + std::to_string(mini_fat_count_) + " mini allocation sectors for a file of " +
         std::to_string(sector_count_) + " sectors");
  }
}

// Gathers the numbers of the sectors that hold the allocation table, in table order: the first 109
// from the header, the rest from the DIFAT sectors. A count of 300 with 512-byte sectors takes 109
// from the header, 127 from the first DIFAT sector and 64 from the second.
std::vector<std::uint32_t> CompoundFile::fat_sectors() const {
  std::vector<std::uint32_t> numbers;
  for (std::size_t i = 0; i < std::min<std::size_t>(fat_count_, kHeaderFatSlots); ++i) numbers.push_back(u32_at(0x4C + 4 * i));
  // The last four bytes of a DIFAT sector link to the next one, which leaves 512 / 4 - 1 = 127
  // numbers, or 1023 in a 4096-byte sector.
  const std::size_t per_sector = (std::size_t{1} << sector_shift_) / 4 - 1;
  std::uint32_t next = difat_start_;
  // At most difat_count_ sectors are read, so a DIFAT chain that loops ends.
  for (std::uint32_t k = 0; k < difat_count_ && numbers.size() < fat_count_; ++k) {
    const std::string_view difat = sector(next);
    if (difat.size() < per_sector * 4 + 4) fail("DIFAT sector " + std::to_string(next) + " is cut short");
    for (std::size_t i = 0; i < per_sector && numbers.size() < fat_count_; ++i) numbers.push_back(u32_of(difat, 4 * i));
    // Not checked here: sector() does that if the loop goes round again, so an end marker after
    // the last needed sector does no harm.
    next = u32_of(difat, 4 * per_sector);
  }
  if (numbers.size() < fat_count_) {
    fail("its DIFAT lists " + std::to_string(numbers.size()) + " of the " + std::to_string(fat_count_) + " allocation sectors");
  }
  return numbers;
}

// The tables are joined in the order listed, so that fat_[n] is the sector that follows sector n.
// A 512-byte table describes 128 sectors; a short one is refused, as it would shift the meaning of
// those after it.
void CompoundFile::read_fat() {
  for (const std::uint32_t number : fat_sectors()) {
    const std::string_view table = sector(number);
    if (table.size() != std::size_t{1} << sector_shift_) fail("allocation sector " + std::to_string(number) + " is cut short");
    for (std::size_t at = 0; at < table.size(); at += 4) fat_.push_back(u32_of(table, at));
  }
}

// Serves both the sector table and the mini table. An end marker before `most` gives a shorter
// list and no error, so callers that need a fixed number compare the size. With a table of {1, 2,
// end}, start 0 gives 0, 1, 2, or just 0, 1 when `most` is 2. When `most` is 0, `start` is not
// looked at.
std::vector<std::uint32_t> CompoundFile::chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                               std::uint64_t most, std::uint64_t bound, const char* what) const {
  std::vector<std::uint32_t> numbers;
  std::vector<bool> seen(table.size());
  for (std::uint32_t n = start; n != kEndOfChain && numbers.size() < most; n = table[n]) {
    // Must come before seen[n] and the table[n] of the loop step. Both limits are needed, since a
    // table can have more slots than the file has sectors, or fewer.
    if (n >= table.size() || n >= bound) {
      fail("the chain of " + std::string(what) + " leads to sector " + std::to_string(n) + ", which is not in the file");
    }
    if (seen[n]) fail("the chain of " + std::string(what) + " runs in a loop at sector " + std::to_string(n));
    seen[n] = true;
    numbers.push_back(n);
  }
  return numbers;
}

void CompoundFile::read_directory() {
  const std::size_t sector_bytes = std::size_t{1} << sector_shift_;
  for (const std::uint32_t number : chain(fat_, directory_start_, sector_count_, sector_count_, "the directory")) {
    const std::string_view entries = sector(number);
    if (entries.size() != sector_bytes) fail("directory sector " + std::to_string(number) + " is cut short");
    for (std::size_t at = 0; at < sector_bytes; at += kEntryBytes) {
      const std::string_view raw = entries.substr(at, kEntryBytes);
      Entry entry;
      // The stored length is in bytes and includes the terminator: 18 gives 9 units, and 8 once
      // the zero is dropped. The cap of 64 keeps the loop inside the name field, which ends at
      // 0x40.
      const std::size_t name_chars = std::min<std::size_t>(u16_of(raw, 0x40), 64) / 2;
      for (std::size_t i = 0; i < name_chars; ++i) entry.name += static_cast<char16_t>(u16_of(raw, 2 * i));
      while (!entry.name.empty() && entry.name.back() == u'\0') entry.name.pop_back();
      entry.type = static_cast<std::uint8_t>(raw[0x42]);
      entry.left = u32_of(raw, 0x44);
      entry.right = u32_of(raw, 0x48);
      entry.child = u32_of(raw, 0x4C);
      entry.start = u32_of(raw, 0x74);
      // Version 3 files may hold anything in a size's high half.
      entry.size = u32_of(raw, 0x78) | (sector_shift_ == 9 ? 0 : std::uint64_t{u32_of(raw, 0x7C)} << 32);
      // Unused slots are kept as well, because left, right and child refer to entries by their
      // position.
      entries_.push_back(std::move(entry));
    }
  }
  // read_mini and root_children use entries_[0] without looking again.
  if (entries_.empty() || entries_[0].type != kRootEntry) fail("its directory does not begin with the root entry");
}

std::string CompoundFile::read_chain(std::uint32_t start, std::uint64_t size, const char* what) const {
  const std::uint64_t sector_bytes = std::uint64_t{1} << sector_shift_;
  // Rounds up to whole sectors: 5000 bytes in 512-byte sectors need 10, and the last gives only
  // 5000 - 4608 = 392 bytes.
  const std::uint64_t needed = (size + sector_bytes - 1) >> sector_shift_;
  const std::vector<std::uint32_t> numbers = chain(fat_, start, needed, sector_count_, what);
  if (numbers.size() < needed) {
    fail(std::string(what) + " declares " + std::to_string(size) + " bytes, but its chain holds " +
         std::to_string(numbers.size() * sector_bytes));
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(size));
  for (const std::uint32_t number : numbers) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(sector_bytes, size - out.size()));
    const std::string_view piece = sector(number);
    // The file's last sector may be cut, which is fine as long as the part this stream takes from
    // it is there.
    if (piece.size() < take) fail(std::string(what) + " ends past the end of the file");
    out.append(piece.substr(0, take));
  }
  return out;
}

// The root entry's own chain holds the mini stream, which is cut into 64-byte pieces with a table
// of their own. Both are read afresh on each call, then the wanted stream is put together piece by
// piece.
std::string CompoundFile::read_mini(std::uint32_t start, std::uint64_t size) const {
  const Entry& root = entries_[0];
  const std::string mini_stream = read_chain(root.start, root.size, "the mini stream");
  std::vector<std::uint32_t> mini_fat;
  for (const std::uint32_t number : chain(fat_, mini_fat_start_, mini_fat_count_, sector_count_, "the mini allocation table")) {
    const std::string_view table = sector(number);
    if (table.size() != std::size_t{1} << sector_shift_) fail("mini allocation sector " + std::to_string(number) + " is cut short");
    for (std::size_t at = 0; at < table.size(); at += 4) mini_fat.push_back(u32_of(table, at));
  }
  const std::uint64_t piece_bytes = std::uint64_t{1} << kMiniShift;
  const std::uint64_t needed = (size + piece_bytes - 1) >> kMiniShift;
  // A mini stream of 1000 bytes has 16 pieces, the last with 40 bytes. The check on `at + take`
  // below lets a stream take those 40 but not a full 64.
  const std::uint64_t bound = (mini_stream.size() + piece_bytes - 1) >> kMiniShift;
  const std::vector<std::uint32_t> numbers = chain(mini_fat, start, needed, bound, "a stream in the mini stream");
  if (numbers.size() < needed) fail("a stream in the mini stream declares " + std::to_string(size) + " bytes, more than its chain holds");
  std::string out;
  out.reserve(static_cast<std::size_t>(size));
  for (const std::uint32_t number : numbers) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(piece_bytes, size - out.size()));
    const std::size_t at = static_cast<std::size_t>(std::uint64_t{number} << kMiniShift);
    if (at + take > mini_stream.size()) fail("a stream ends past the end of the mini stream");
    out.append(mini_stream, at, take);
  }
  return out;
}

// Walks the tree of siblings from the root's child with a stack of its own, so a deep tree does
// not deepen the call stack. The children of the entries found are not followed, so streams inside
// nested storages stay out. The order is that of the walk, not of the names.
std::vector<std::uint32_t> CompoundFile::root_children() const {
  std::vector<std::uint32_t> found;
  std::vector<bool> seen(entries_.size());
  std::vector<std::uint32_t> pending = {entries_[0].child};
  while (!pending.empty()) {
    const std::uint32_t index = pending.back();
    pending.pop_back();
    if (index == kNoEntry) continue;
    if (index >= entries_.size()) fail("its directory names entry " + std::to_string(index) + ", which it does not hold");
    // No entry is taken twice, which limits the walk to the size of the directory.
    if (seen[index]) fail("its directory runs in a loop at entry " + std::to_string(index));
    seen[index] = true;
    found.push_back(index);
    pending.push_back(entries_[index].left);
    pending.push_back(entries_[index].right);
  }
  return found;
}

std::optional<std::string> CompoundFile::stream(std::string_view name, std::uint64_t most_bytes) const {
  for (const std::uint32_t index : root_children()) {
    const Entry& entry = entries_[index];
    if (entry.type != kStreamEntry || !same_ascii_name(entry.name, name)) continue;
    if (entry.size > most_bytes || entry.size > bytes_.size()) {
      fail("its stream " + std::string(name) + " declares " + std::to_string(entry.size) + " bytes, more than the file or the " +
           std::to_string(most_bytes >> 20) + " MiB a workbook may hold");
    }
    // The header check admits no cutoff but 4096, the value this member starts with: 4095 bytes
    // lie in the mini stream, 4096 in sectors. An empty stream comes back as an empty string,
    // unlike a missing one.
    if (entry.size < mini_cutoff_) return read_mini(entry.start, entry.size);
    return read_chain(entry.start, entry.size, "the stream");
  }
  return std::nullopt;
}

}  // namespace kelvane
