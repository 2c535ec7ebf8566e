// Reading the command line once: -C taken out first, then every argument
// read strictly, then the options applied in order; what cannot be taken is
// kept as the refusal, for each program to report when its turn comes.
#include "command_line.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "argument_reader.h"
#include "errors.h"
#include "option_hints.h"
#include "working_folder.h"

namespace kelvane {
namespace {

std::optional<int> digit_value(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (value < 0 || value >= base) return std::nullopt;
  return value;
}

// Reads the digits of an unsigned magnitude; nothing when a character is not
// a digit, there is none, or the value exceeds `limit`.
std::optional<std::uint64_t> read_magnitude(std::string_view digits, int base, std::uint64_t limit) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (char c : digits) {
    const std::optional<int> digit = digit_value(c, base);
    if (!digit) return std::nullopt;
    magnitude = magnitude * base + static_cast<std::uint64_t>(*digit);
    if (magnitude > limit) return std::nullopt;
  }
  return magnitude;
}

std::size_t hex_prefix_length(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) return 2;
  if (text.starts_with("$") || text.starts_with("x") || text.starts_with("X")) return 1;
  return 0;
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text.remove_prefix(first);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  if (const std::size_t prefix = hex_prefix_length(text)) {
    // Hexadecimal is a 32-bit pattern: eight F are -1.
    const auto bits = read_magnitude(text.substr(prefix), 16, 0xFFFFFFFFu);
    if (!bits) return std::nullopt;
    const auto value = static_cast<std::int64_t>(static_cast<std::int32_t>(*bits));
    const std::int64_t signed_value = negative ? -value : value;
    // Negating the lowest pattern leaves 32 bits.
    if (signed_value > INT32_MAX) return std::nullopt;
    return signed_value;
  }
  const auto magnitude = read_magnitude(text, 10, negative ? 2147483648u : 2147483647u);
  if (!magnitude) return std::nullopt;
  return negative ? -static_cast<std::int64_t>(*magnitude) : static_cast<std::int64_t>(*magnitude);
}

// True when `text` is written as T= wants it, whatever its size.
bool has_integer_form(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
  const std::size_t prefix = hex_prefix_length(text);
  const int base = prefix ? 16 : 10;
  text.remove_prefix(prefix);
  return !text.empty() && std::all_of(text.begin(), text.end(), [base](char c) { return digit_value(c, base).has_value(); });
}

void refuse(CommandLine& line, Refusal refused) {
  line.refused = refused;
  line.refusal = std::current_exception();
}

// -C and its folders out of the arguments; false when that fails.
bool take_folders(const std::vector<std::string>& arguments, CommandLine& line) {
  try {
    WorkingFolders taken = take_working_folders(arguments);
    line.run_folder = run_folder_asked(taken.folders, taken.arguments);
    line.folders = std::move(taken.folders);
    line.arguments = std::move(taken.arguments);
    return true;
  } catch (const OptionError&) {
    refuse(line, Refusal::kFolders);
    return false;
  }
}

// The run's options (`run_options`) or the program's, in order; the first
// bad value stops them.
void apply(const std::vector<Argument>& read, bool run_options, CommandLine& line) {
  for (const Argument& argument : read) {
    const OptionSpec* option = argument.option;
    if (option && option->set && (option->use == OptionUse::kRun) == run_options) option->set(argument.value, line);
  }
}

}  // namespace

std::int32_t parse_pause_milliseconds(std::string_view text) {
  const std::optional<std::int64_t> value = parse_integer(text);
  if (!value && has_integer_form(text) && text.find('-') == std::string_view::npos) {
    throw OptionError(
        "\"" + std::string(text) + "\" is not a valid pause: it is too large (T= takes at most 2147483647 milliseconds)",
        "T=");
  }
  if (!value && has_integer_form(text)) {
    throw OptionError("\"" + std::string(text) + "\" is not a valid pause: it is negative (T=0 means no pause)", "T=");
  }
  if (!value) {
    throw OptionError("\"" + std::string(text) +
                          "\" is not a valid pause: T= takes whole milliseconds, decimal (T=250) or hexadecimal (T=$FA)",
                      "T=");
  }
  if (*value < 0) {
    throw OptionError("\"" + std::string(text) + "\" is not a valid pause: it is negative (T=0 means no pause)", "T=");
  }
  return static_cast<std::int32_t>(*value);
}

CommandLine read_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
  if (!take_folders(arguments, line)) return line;
  line.help = asks_for_help(line.arguments);
  std::vector<Argument> read;
  try {
    read = read_arguments(line.arguments);
  } catch (const OptionError&) {
    refuse(line, Refusal::kOptions);
    return line;
  }
  line.warnings = ignored_option_warnings(line.arguments);
  // What the program does is known whatever value is refused.
  apply(read, false, line);
  try {
    apply(read, true, line);
  } catch (const OptionError&) {
    refuse(line, Refusal::kValue);
  }
  // The pause lets a person watch the window; without one nobody watches,
  // so only T= asks for it. The window keeps its own default.
  line.request.pause_milliseconds = line.pause.value_or(0);
  return line;
}

}  // namespace kelvane
