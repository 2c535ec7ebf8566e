// A name from outside (a table, a manifest) as a message shows it when it
// is very long: its start and its end, which tell names apart, and how long
// it was, so that a hostile 64 MiB name cannot flood the screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvane {

// The bytes a shortened name keeps of its start and of its end.
inline constexpr std::size_t kShownNameEnds = 40;

// `text` with its control characters written out (escape_control_bytes);
// when longer than twice kShownNameEnds, only its first and last
// kShownNameEnds bytes, cut between characters, around
// "...(70000 bytes)...".
std::string shortened_in_middle(std::string_view text);

}  // namespace kelvane
