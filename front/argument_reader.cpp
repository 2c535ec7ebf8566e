// Reading the arguments strictly: a mistyped option must never let a run go
// ahead without it, so an unknown "-" argument stops everything.
#include "argument_reader.h"

#include <optional>

#include "errors.h"
#include "option_hints.h"

namespace kelvane {
namespace {

constexpr std::string_view kEndMark = "--";

[[noreturn]] void refuse_unknown(const std::string& argument) {
  const std::optional<std::string> meant = option_meant_by(argument);
  // In brackets: the report puts a full stop after a closing "?".
  if (meant) throw OptionError("unknown option \"" + argument + "\" (did you mean " + *meant + "?)", argument);
  throw OptionError("unknown option \"" + argument + "\" (see kelvane --help)", argument);
}

// One "-" argument, with the next one as its value where it needs one;
// returns how many arguments it used.
std::size_t read_option(const std::vector<std::string>& arguments, std::size_t at, std::vector<Argument>& read) {
  const std::string& argument = arguments[at];
  const std::size_t equals = argument.find('=');
  const std::string name = argument.substr(0, equals);
  const OptionSpec* option = find_dash_option(name);
  if (!option) refuse_unknown(argument);
  if (equals != std::string::npos) {
    if (!option->takes_value) throw OptionError(name + " takes no value: \"" + argument + "\"", name);
    read.push_back({argument, option, argument.substr(equals + 1)});
    return 1;
  }
  if (!option->takes_value) {
    read.push_back({argument, option, {}});
    return 1;
  }
  if (at + 1 == arguments.size()) throw OptionError(name + " needs a value: " + name + "=VALUE or " + name + " VALUE", name);
  read.push_back({argument, option, arguments[at + 1]});
  return 2;
}

Argument read_word(const std::string& argument) {
  const OptionSpec* option = find_word_option(argument);
  if (!option || option->form != OptionForm::kPrefix) return {argument, option, argument};
  return {argument, option, argument.substr(option->names[0].size())};
}

}  // namespace

std::vector<Argument> read_arguments(const std::vector<std::string>& arguments) {
  std::vector<Argument> read;
  std::size_t at = 0;
  while (at < arguments.size()) {
    const std::string& argument = arguments[at];
    if (argument == kEndMark) {
      // What follows is file names, whatever they look like.
      for (++at; at < arguments.size(); ++at) read.push_back({arguments[at], &file_option(), arguments[at]});
    } else if (argument.size() > 1 && argument.starts_with('-')) {
      at += read_option(arguments, at, read);
    } else {
      read.push_back(read_word(argument));
      ++at;
    }
  }
  return read;
}

}  // namespace kelvane
