// Telling a mistyped option from an argument that is simply unknown.
#include "option_hints.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include "ascii_case.h"
#include "database_errors.h"
#include "run_option_arguments.h"

namespace kelvane {
namespace {

constexpr std::string_view kKnownDashOptions[] = {"--no-window", "--help", "-h", "--version"};

struct OptionWord {
  std::string_view word;     // as a user might write it, upper-cased
  std::string_view meant;    // the option, "=" included where it takes a value
  std::string_view example;  // the value shown when the argument has none
};

constexpr OptionWord kOptionWords[] = {
    {"DB", "DB=", "path"},     {"D", "DB=", "path"},          {"DATABASE", "DB=", "path"},
    {"CL", "CL=", "table"},    {"TABLE", "CL=", "table"},     {"T", "T=", "milliseconds"},
    {"PAUSE", "T=", "milliseconds"},                          {"GO", "GO", ""},
};

// The run's long options; a bad value is theirs to report, not a misspelling.
bool is_run_option(std::string_view argument) {
  RunOptions ignored;
  try {
    return apply_run_option(argument, ignored);
  } catch (const ConversionError&) {
    return true;
  }
}

// What the window and the run take as an option, so no warning is due.
bool is_known(std::string_view argument) {
  if (is_run_option(argument)) return true;
  if (starts_with_any_case(argument, "DB=") || starts_with_any_case(argument, "CL=") || starts_with_any_case(argument, "T=")) return true;
  if (argument == "!" || ascii_upper(argument) == "GO") return true;
  return std::find(std::begin(kKnownDashOptions), std::end(kKnownDashOptions), argument) !=
         std::end(kKnownDashOptions);
}

// The argument without what a user used to other programs puts in front of
// an option: dashes, or one slash.
std::string_view without_option_marks(std::string_view argument) {
  if (argument.starts_with('/')) return argument.substr(1);
  return argument.substr(std::min(argument.find_first_not_of('-'), argument.size()));
}

std::optional<std::string> meant_option(std::string_view argument) {
  const std::string_view bare = without_option_marks(argument);
  const std::size_t equals = bare.find('=');
  const std::string word = ascii_upper(bare.substr(0, equals));
  for (const OptionWord& option : kOptionWords) {
    if (word != option.word) continue;
    if (option.meant == "GO") return equals == std::string_view::npos ? std::optional<std::string>("GO") : std::nullopt;
    const bool has_value = equals != std::string_view::npos && equals + 1 < bare.size();
    return std::string(option.meant) + std::string(has_value ? bare.substr(equals + 1) : option.example);
  }
  return std::nullopt;
}

std::optional<std::string> warning_for(const std::string& argument) {
  if (argument.empty() || is_known(argument)) return std::nullopt;
  const bool marked = argument.starts_with('-') || argument.starts_with('/');
  if (const auto meant = meant_option(argument); meant && (marked || argument.find('=') != std::string::npos ||
                                                          argument.size() <= 2)) {
    return "ignoring \"" + argument + "\": did you mean \"" + *meant + "\"?";
  }
  if (argument.starts_with('-')) return "ignoring unknown option \"" + argument + "\" (see kelvane --help)";
  return std::nullopt;
}

}  // namespace

bool asks_for_help(const std::vector<std::string>& arguments) {
  return std::any_of(arguments.begin(), arguments.end(),
                     [](const std::string& argument) { return argument == "--help" || argument == "-h"; });
}

std::vector<std::string> ignored_option_warnings(const std::vector<std::string>& arguments) {
  std::vector<std::string> warnings;
  for (const std::string& argument : arguments) {
    if (auto warning = warning_for(argument)) warnings.push_back(std::move(*warning));
  }
  return warnings;
}

}  // namespace kelvane
