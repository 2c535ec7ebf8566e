// The two kinds of rewrite failure: a file operation (with the OS error code
// and the path) and a row naming an item its line lacks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvane {

// A failed file operation: carries the OS error code (2 for a missing file)
// and the path, and says in words which file failed and why.
class FileIoError : public std::runtime_error {
 public:
  FileIoError(int code, std::filesystem::path path, const std::string& message);

  int code() const { return code_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  int code_;
  std::filesystem::path path_;
};

// The change row names an item that its line does not have.
class MissingItemError : public std::runtime_error {
 public:
  MissingItemError(std::filesystem::path path, std::int32_t line, std::int32_t item);

  const std::filesystem::path& path() const { return path_; }
  std::int32_t line() const { return line_; }
  std::int32_t item() const { return item_; }

 private:
  std::filesystem::path path_;
  std::int32_t line_;
  std::int32_t item_;
};

}  // namespace kelvane

namespace kelvane {

// A file that the rewrite must not replace (not a regular file, not
// writable, hard-linked, or with metadata that cannot be kept). Thrown before
// anything is written; the message names the file and says what is wrong.
class RefusedFileError : public std::runtime_error {
 public:
  RefusedFileError(std::filesystem::path path, const std::string& reason);

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kelvane

namespace kelvane {

// Why a new text of `width` columns does not fit a field of `room`
// columns: "needs 7 columns, the field has 5", or for a shorter text
// between tabs or other non-blanks, that these give no room.
std::string no_room_words(std::int64_t width, std::int64_t room);

// With --keep-columns: the new text does not fit in the columns the item and
// the blanks beside it can give.
class NoRoomError : public std::runtime_error {
 public:
  NoRoomError(std::filesystem::path path, std::int32_t line, std::int32_t item,
              std::u16string_view text, std::int64_t room);

  const std::filesystem::path& path() const { return path_; }
  std::int32_t line() const { return line_; }
  std::int32_t item() const { return item_; }
  std::int64_t room() const { return room_; }

 private:
  std::filesystem::path path_;
  std::int32_t line_;
  std::int32_t item_;
  std::int64_t room_;
};

}  // namespace kelvane
