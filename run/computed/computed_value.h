// The text of one computed row: the value (the row's own, or its base
// multiplied or added to), written in the pristine number's notation or with
// the row's format. Pure: the numbers come in, the text or the problem goes
// out.
#pragma once

#include <climits>
#include <optional>
#include <string>
#include <string_view>

#include "number_text.h"
#include "printf_conversion.h"

namespace kelvane {

enum class ComputeOp { kSet, kMul, kAdd };

// The op column: empty, set, mul or add, in any case, blanks around ignored.
std::optional<ComputeOp> read_compute_op(std::string_view text);

struct ComputeInput {
  ComputeOp op = ComputeOp::kSet;
  double value = 0;          // v: the param's value or the row's cntnt
  std::string value_name;    // how the row names v: "cn" or "0.9"
  // The number the item holds in the pristine file, as written there
  // ("+1.5E-03"); a set row may stand over a text that is no number.
  std::string_view pristine_text;
  std::optional<WrittenNumber> pristine;
  const PrintfConversion* format = nullptr;
};

struct ComputedText {
  std::string text;
  std::string problem;
  double value = 0;
};

// The value and its text; `problem` says why there is none ("75 x 1.1 =
// 82.5 is not whole: give a format, %.1f writes 82.5, %.0f writes 83").
ComputedText compute_text(const ComputeInput& input);

}  // namespace kelvane
