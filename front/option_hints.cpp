// Telling a mistyped option from an argument that is simply unknown.
#include "option_hints.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "ascii_case.h"
#include "option_table.h"

namespace kelvane {
namespace {

// A slip is one character left out, added, changed, or two swapped.
constexpr std::size_t kMostSlips = 2;

// What the window and the run take as a word, so no warning is due.
bool is_known_word(std::string_view argument) {
  const OptionSpec* option = find_word_option(argument);
  return option && option->form != OptionForm::kFile;
}

// The argument without what a user used to other programs puts in front of
// an option: dashes, or one slash.
std::string_view without_option_marks(std::string_view argument) {
  if (argument.starts_with('/')) return argument.substr(1);
  return argument.substr(std::min(argument.find_first_not_of('-'), argument.size()));
}

std::optional<std::string> meant_word(std::string_view argument) {
  const std::string_view bare = without_option_marks(argument);
  const std::size_t equals = bare.find('=');
  const std::string word = ascii_upper(bare.substr(0, equals));
  if (word.empty()) return std::nullopt;
  for (const OptionSpec& option : option_table()) {
    const auto& also = option.also_written;
    if (std::find(also.begin(), also.end(), word) == also.end()) continue;
    const std::string meant(option.names[0]);
    if (option.form == OptionForm::kWord) {
      return equals == std::string_view::npos ? std::optional(meant) : std::nullopt;
    }
    const bool has_value = equals != std::string_view::npos && equals + 1 < bare.size();
    return meant + std::string(has_value ? bare.substr(equals + 1) : option.hint_value);
  }
  return std::nullopt;
}

// Slips between two words (optimal string alignment distance).
std::size_t slips_between(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  std::iota(d[0].begin(), d[0].end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t changed = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + changed});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The one long option closest to the argument's name, with its value kept;
// nothing when none is close, or two are equally close.
std::optional<std::string> meant_long_option(std::string_view argument) {
  const std::size_t equals = argument.find('=');
  const std::string name = "--" + std::string(without_option_marks(argument.substr(0, equals)));
  std::optional<std::string_view> best;
  std::size_t best_slips = kMostSlips + 1;
  bool tied = false;
  for (const OptionSpec& option : option_table()) {
    // -C and --directory are taken out before: a slip of them is no option.
    if (option.form != OptionForm::kDash) continue;
    for (const std::string_view long_name : option.names) {
      if (!long_name.starts_with("--")) continue;
      const std::size_t slips = slips_between(name, long_name);
      if (slips < best_slips) {
        best = long_name;
        best_slips = slips;
        tied = false;
      } else if (slips == best_slips) {
        tied = true;
      }
    }
  }
  // Two slips in a short name leave little of it.
  if (!best || tied || best_slips * 3 > best->size()) return std::nullopt;
  return std::string(*best) + (equals == std::string_view::npos ? "" : std::string(argument.substr(equals)));
}

std::optional<std::string> warning_for(const std::string& argument) {
  if (argument.empty() || argument.starts_with('-') || is_known_word(argument)) return std::nullopt;
  const bool marked = argument.starts_with('/');
  if (const auto meant = meant_word(argument); meant && (marked || argument.find('=') != std::string::npos ||
                                                         argument.size() <= 2)) {
    return "ignoring \"" + argument + "\": did you mean \"" + *meant + "\"?";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> option_meant_by(std::string_view argument) {
  if (auto word = meant_word(argument)) return word;
  return meant_long_option(argument);
}

bool asks_for_help(const std::vector<std::string>& arguments) {
  return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
    const OptionSpec* option = find_dash_option(argument);
    return option && option->use == OptionUse::kHelp;
  });
}

std::vector<std::string> ignored_option_warnings(const std::vector<std::string>& arguments) {
  std::vector<std::string> warnings;
  for (const std::string& argument : arguments) {
    if (auto warning = warning_for(argument)) warnings.push_back(std::move(*warning));
  }
  return warnings;
}

}  // namespace kelvane
