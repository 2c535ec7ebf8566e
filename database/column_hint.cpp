// Edit distance over short column names, with adjacent swaps, as typing
// errors go.
#include "column_hint.h"

#include <algorithm>

#include "change_columns.h"
#include "name_compare.h"

namespace kelvane {
namespace {

constexpr std::size_t kFarthest = 2;

std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = ascii_lower(a[i - 1]) == ascii_lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && ascii_lower(a[i - 1]) == ascii_lower(b[j - 2]) &&
          ascii_lower(a[i - 2]) == ascii_lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> closest_column(std::string_view needed, const std::vector<std::string>& present) {
  std::optional<std::string> closest;
  std::size_t best = kFarthest + 1;
  for (const std::string& name : present) {
    // A name that is itself needed is taken as what it says.
    if (name.empty() || is_change_column(name)) continue;
    // Names far longer than the needed one cannot be a typo of it.
    if (name.size() > needed.size() + kFarthest) continue;
    const std::size_t distance = edit_distance(needed, name);
    if (distance < best) {
      best = distance;
      closest = name;
    }
  }
  return closest;
}

std::string closest_column_hint(const std::vector<std::string>& missing, const std::vector<std::string>& present) {
  std::string hint;
  for (const std::string& needed : missing) {
    if (const auto meant = closest_column(needed, present))
      hint += " (is \"" + *meant + "\" meant as \"" + needed + "\"?)";
  }
  return hint;
}

}  // namespace kelvane
