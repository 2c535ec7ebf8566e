// Finding and naming the control characters a new text must not hold.
#include "control_text.h"

#include <cstdio>

#include "printable_text.h"
#include "utf.h"

namespace kelvane {

// Scans a new text for control characters and turns the first one found into an error.
// check_row_text runs the scan and throws; the exception's constructor builds its message through
// control_text_problem, which takes the character's wording from control_character_name. DEL
// (0x7F) and the C1 controls pass.
std::optional<char16_t> control_character(std::u16string_view text) {
  for (const char16_t c : text)
    if (c < 0x20 && c != u'\t') return c;
  return std::nullopt;
}

std::string control_character_name(char16_t c) {
  switch (c) {
    case u'\n': return "a line feed (LF)";
    case u'\r': return "a carriage return (CR)";
    case u'\0': return "a NUL";
    case u'\x1A': return "Ctrl+Z (end of file)";
    default: break;
  }
  // Fits any char16_t: at most four hex digits, so "0xFFFF" and its NUL take 7 of the 8 bytes.
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(c));
  return std::string("control character ") + code;
}

std::string control_text_problem(std::u16string_view text, char16_t c) {
  return "the new text \"" + escape_control_bytes(utf16_to_utf8(text)) + "\" holds " +
         control_character_name(c) +
         "; a row changes one item of one line, so its text must not hold a control character "
         "other than TAB";
}

ControlTextError::ControlTextError(const std::filesystem::path& path, std::int32_t line,
                                   std::int32_t item, std::u16string_view text, char16_t c)
    : RowError("parameter file \"" + path.string() + "\" line " + std::to_string(line) + " item " +
                   std::to_string(item) + ": " + control_text_problem(text, c) + "; the file is left unchanged",
               {path, line, item}) {}

void check_row_text(const std::filesystem::path& path, std::int32_t line, std::int32_t item,
                    std::u16string_view text) {
  // Tests whether a character was found, not its value: a NUL comes back as an optional holding 0
  // and still throws.
  if (const auto c = control_character(text)) throw ControlTextError(path, line, item, text, *c);
}

}  // namespace kelvane
