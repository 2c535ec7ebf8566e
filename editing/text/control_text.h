// New texts that would break a line: a row changes one item of one line, so
// a text holding a line break, a NUL or Ctrl+Z (which ends a file) would add
// or remove lines and move every later row off its target.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "errors.h"

namespace kelvane {

// The first C0 control character of `text` other than TAB, which items sit
// between like a blank; nothing when there is none.
std::optional<char16_t> control_character(std::u16string_view text);

// The character's name as the message gives it: "a line feed (LF)",
// "a NUL", "Ctrl+Z (end of file)", "control character 0x07".
std::string control_character_name(char16_t c);

// What a row with such a text is told: "the new text "7\nevil" holds a line
// feed (LF); a row changes one item of one line, so its text must not hold
// a control character other than TAB".
std::string control_text_problem(std::u16string_view text, char16_t c);

// A change row whose new text holds a control character; thrown before the
// file is touched by that row.
class ControlTextError : public RowError {
 public:
  ControlTextError(const std::filesystem::path& path, std::int32_t line, std::int32_t item,
                   std::u16string_view text, char16_t c);

  const std::filesystem::path& path() const { return file(); }
};

// Throws ControlTextError when `text` holds a control character.
void check_row_text(const std::filesystem::path& path, std::int32_t line, std::int32_t item,
                    std::u16string_view text);

}  // namespace kelvane
