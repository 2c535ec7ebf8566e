// Replacing the n-th numeric item of one line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "charset.h"

namespace kelvane {

// Returns `s` with its item number `subnum` (a maximal run of members of
// `aelm`, counted from 1) replaced by `subcnt`; every other character stays.
// Returns nothing when the line has no item of that number (an empty line, a
// line without members, or `subnum` below 1): the caller decides what that
// means, since making up a result would corrupt the file.
std::optional<std::u16string> line_update(std::u16string_view s, std::int32_t subnum,
                                          std::u16string_view subcnt, charset aelm);

}  // namespace kelvane
