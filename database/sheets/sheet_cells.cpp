// Cell names for messages.
#include "sheet_cells.h"

#include <algorithm>

namespace kelvane {

// Builds the cell reference that messages quote, from the sheet name, the column's letters and the
// row, quoting the sheet name where it is not plain.
std::string column_letters(std::uint32_t column) {
  std::string letters;
  // Letters come out last first, and there is no zero digit, hence the - 1: 28 gives 'B', then 1
  // gives 'A', reversed to "AB".
  for (; column > 0; column = (column - 1) / 26) letters += static_cast<char>('A' + (column - 1) % 26);
  std::reverse(letters.begin(), letters.end());
  return letters;
}

std::string cell_name(std::string_view sheet, std::uint64_t row, std::uint32_t column) {
  const bool plain = !sheet.empty() && std::all_of(sheet.begin(), sheet.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
  });
  std::string name;
  if (plain) {
    name = std::string(sheet);
  } else {
    name = "'";
    for (char c : sheet) name += c == '\'' ? std::string("''") : std::string(1, c);
    name += "'";
  }
  return name + "!" + column_letters(column) + std::to_string(row);
}

}  // namespace kelvane
