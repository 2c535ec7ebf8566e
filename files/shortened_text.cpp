// Shortening long names for messages.
#include "shortened_text.h"

#include "printable_text.h"

namespace kelvane {
namespace {

bool continues_a_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string shortened_in_middle(std::string_view text) {
  if (text.size() <= 2 * kShownNameEnds) return escape_control_bytes(text);
  // Moved back to where a UTF-8 character begins, so that no half of one shows.
  std::size_t head = kShownNameEnds;
  while (head > 0 && continues_a_character(text[head])) --head;
  std::size_t tail = text.size() - kShownNameEnds;
  while (tail < text.size() && continues_a_character(text[tail])) ++tail;
  return escape_control_bytes(text.substr(0, head)) + "...(" + std::to_string(text.size()) + " bytes)..." +
         escape_control_bytes(text.substr(tail));
}

}  // namespace kelvane
