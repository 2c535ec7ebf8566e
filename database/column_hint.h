// What a header that lacks a needed column probably meant: a typo such as
// "itme" for "item" is named, so the user knows which cell to fix.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// The name in `present` closest to `needed` (letters without regard to
// case, a swap of two neighbours counting as one edit), when it is at most
// two edits away and not itself a needed name; nothing otherwise.
std::optional<std::string> closest_column(std::string_view needed, const std::vector<std::string>& present);

// " (is \"itme\" meant as \"item\"?)" for each missing column that has a
// close name; empty when none has.
std::string closest_column_hint(const std::vector<std::string>& missing, const std::vector<std::string>& present);

}  // namespace kelvane
