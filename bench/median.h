// The middle of a benchmark's figures: one slow or one lucky run must not
// move what is quoted.
#pragma once

#include <algorithm>
#include <vector>

namespace kelvane::bench {

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace kelvane::bench
