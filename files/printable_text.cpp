// Escaping control characters for messages.
#include "printable_text.h"

#include <cstdio>

namespace kelvane {
namespace {

void append_hex(std::string& out, unsigned char byte) {
  char code[5];
  std::snprintf(code, sizeof code, "\\x%02X", byte);
  out += code;
}

// The bytes of a control character that starts at `pos`: 1 for C0 and DEL,
// 2 for a C1 control in UTF-8, 0 for anything else.
std::size_t control_length(std::string_view text, std::size_t pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x20 || byte == 0x7F) return 1;
  if (byte == 0xC2 && pos + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[pos + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

// U+2028 and U+2029 break lines in the window's message box.
bool is_unicode_separator(std::string_view text, std::size_t pos) {
  return text.substr(pos, 2) == "\xE2\x80" && pos + 2 < text.size() &&
         (text[pos + 2] == '\xA8' || text[pos + 2] == '\xA9');
}

}  // namespace

std::string escape_control_bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char c = text[pos];
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (is_unicode_separator(text, pos)) {
      out += text[pos + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      pos += 3;
      continue;
    } else if (const std::size_t length = control_length(text, pos)) {
      for (std::size_t i = 0; i < length; ++i) append_hex(out, static_cast<unsigned char>(text[pos + i]));
      pos += length;
      continue;
    } else {
      out += c;
    }
    ++pos;
  }
  return out;
}

std::string quoted(const std::string& text) { return "\"" + escape_control_bytes(text) + "\""; }

}  // namespace kelvane
