// The rewrite's own failures: a row naming an item its line lacks, and a new
// text with no room in its columns (--keep-columns).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "errors.h"

namespace kelvane {

// The change row names an item that its line does not have.
class MissingItemError : public RowError {
 public:
  MissingItemError(const std::filesystem::path& path, std::int32_t line, std::int32_t item);

  const std::filesystem::path& path() const { return file(); }
};

// Why a new text of `width` columns does not fit a field of `room`
// columns: "needs 7 columns, the field has 5", or for a shorter text
// between tabs or other non-blanks, that these give no room.
std::string no_room_words(std::int64_t width, std::int64_t room);

// With --keep-columns: the new text does not fit in the columns the item and
// the blanks beside it can give.
class NoRoomError : public RowError {
 public:
  NoRoomError(const std::filesystem::path& path, std::int32_t line, std::int32_t item,
              std::u16string_view text, std::int64_t room);

  const std::filesystem::path& path() const { return file(); }
  std::int64_t room() const { return room_; }

 private:
  std::int64_t room_;
};

}  // namespace kelvane
