// The rewrite's errors: a missing item's message names the file, the line and
// the item and says the file is unchanged.
#include "edit_errors.h"

#include "printable_text.h"
#include "utf.h"

namespace kelvane {

namespace {

std::string missing_item_message(const std::filesystem::path& path, std::int32_t line,
                                 std::int32_t item) {
  return "parameter file \"" + path.string() + "\": line " + std::to_string(line) +
         " has no item " + std::to_string(item) + "; the file is left unchanged";
}

}  // namespace

// The message is built by a free function because it is needed before the RowError base exists;
// path, line and item also go to the base as values, so handlers need not parse the text.
MissingItemError::MissingItemError(const std::filesystem::path& path, std::int32_t line,
                                   std::int32_t item)
    : RowError(missing_item_message(path, line, item), {path, line, item}) {}

// Returns a predicate without a subject: the caller puts the quoted text in front and ends the
// sentence.
std::string no_room_words(std::int64_t width, std::int64_t room) {
  // Too wide: width 7 in room 5 gives "needs 7 columns, the field has 5".
  if (width >= room)
    return "needs " + std::to_string(width) + " columns, the field has " + std::to_string(room);
  // Narrower than the field: width 3 in room 5 gives "is 3 columns, the field 5", then the reason.
  return "is " + std::to_string(width) + " columns, the field " + std::to_string(room) +
         ", and no blank beside it can take the rest: a tab or any other character there gives "
         "no room, so the text must fill the field";
}

namespace {

std::string no_room_message(const std::filesystem::path& path, std::int32_t line,
                            std::int32_t item, std::u16string_view text, std::int64_t room) {
  // Escaped after conversion to UTF-8, so control bytes in the row's text do not reach the message
  // raw. The width counts UTF-16 units: a surrogate pair counts as two.
  return "parameter file \"" + path.string() + "\" line " + std::to_string(line) + " item " +
         std::to_string(item) + ": \"" + escape_control_bytes(utf16_to_utf8(text)) +
         "\" " + no_room_words(static_cast<std::int64_t>(text.size()), room) +
         "; the file is left unchanged";
}

}  // namespace

// The text is only viewed while the message is built; of the two extra arguments, just the room is
// stored.
NoRoomError::NoRoomError(const std::filesystem::path& path, std::int32_t line, std::int32_t item,
                         std::u16string_view text, std::int64_t room)
    : RowError(no_room_message(path, line, item, text, room), {path, line, item}), room_(room) {}

}  // namespace kelvane
