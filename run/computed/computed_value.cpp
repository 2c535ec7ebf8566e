// Computing one row's value and text.
#include "computed_value.h"
#include "trimmed_text.h"

#include <cmath>

namespace kelvane {
namespace {

// Turns one row's op, pristine number and value into the text to write. compute_text combines the
// numbers, stops at a result that is not finite, then writes it by the row's format, with the
// fewest digits where there is no pristine number, or in the pristine number's notation. What went
// wrong is returned in the result's problem, worded with the row's own numbers.
bool same_letters(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((text[i] >= 'A' && text[i] <= 'Z' ? text[i] - 'A' + 'a' : text[i]) != lower[i]) return false;
  return true;
}

// "75 x 1.1", "75 + 5", "cn": how the value came about, for messages.
std::string expression(const ComputeInput& input) {
  switch (input.op) {
    case ComputeOp::kMul: return std::string(input.pristine_text) + " x " + input.value_name;
    case ComputeOp::kAdd: return std::string(input.pristine_text) + " + " + input.value_name;
    case ComputeOp::kSet: break;
  }
  return input.value_name;
}

std::string not_whole(const ComputeInput& input, double value) {
  const std::string shown = fewest_digits(value);
  // Rounded as every computed text is: half away from zero, on the decimal value.
  Notation fixed;
  fixed.point = true;
  const std::string rounded = write_like(value, fixed, 0).text;  // "83."
  // The point asked for above ends the rounded text, so cutting one character makes "83." the "83"
  // that %.0f writes for 82.5.
  return expression(input) + " = " + shown + " is not whole: give a format, %." +
         std::to_string(decimals_shown(value)) + "f writes " + shown + ", %.0f writes " +
         rounded.substr(0, rounded.size() - 1);
}

// mul and add read the pristine number unchecked, so the caller must supply one for them; set does
// not need it.
double combined(const ComputeInput& input) {
  switch (input.op) {
    case ComputeOp::kMul: return input.pristine->value * input.value;
    case ComputeOp::kAdd: return input.pristine->value + input.value;
    case ComputeOp::kSet: break;
  }
  return input.value;
}

// With a format: the pristine '+' stays unless the conversion writes a sign.
std::string formatted(const ComputeInput& input, double value) {
  const std::string text = apply_printf_conversion(*input.format, value);
  const bool plus = input.pristine && input.pristine->notation.plus;
  const std::string_view digits = trimmed(text);
  const bool signed_text = !digits.empty() && (digits.front() == '+' || digits.front() == '-');
  // A pristine "+1.30" times 2 under %.2f gives "+2.60", while a negative result keeps just its
  // minus.
  return plus && !signed_text ? "+" + text : text;
}

}  // namespace

std::optional<ComputeOp> read_compute_op(std::string_view text) {
  const std::string_view op = trimmed(text);
  if (op.empty() || same_letters(op, "set")) return ComputeOp::kSet;
  if (same_letters(op, "mul")) return ComputeOp::kMul;
  if (same_letters(op, "add")) return ComputeOp::kAdd;
  return std::nullopt;
}

ComputedText compute_text(const ComputeInput& input) {
  ComputedText result;
  result.value = combined(input);
  // Two finite numbers can still overflow, as 8.0 x 1e308 does, so this comes before any text is
  // written.
  if (!std::isfinite(result.value)) {
    result.problem = expression(input) + " is not a finite number";
    return result;
  }
  if (input.format != nullptr) {
    result.text = formatted(input, result.value);
    return result;
  }
  if (!input.pristine) {
    result.text = fewest_digits(result.value);
    return result;
  }
  const WrittenValue written = write_like(result.value, input.pristine->notation);
  // The text is filled in even when there is a problem, so callers must look at problem first.
  if (written.problem == WriteProblem::kNotWhole) result.problem = not_whole(input, result.value);
  result.text = written.text;
  return result;
}

}  // namespace kelvane
