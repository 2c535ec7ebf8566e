// Values by name.
#include "parameter_values.h"

#include <algorithm>

#include "number_text.h"

namespace kelvane {
namespace {

// Only A to Z are changed, whatever the locale; the bytes of a UTF-8 letter stay as they are, so
// "Ä" and "ä" are two names.
std::string lower_case(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

}  // namespace

// A name already set by `set` counts as a duplicate here too, so a file's values must be added
// before the options are set. On a duplicate the first value stays.
void ParameterValues::add(std::string name, double value, std::string where) {
  const std::string key = lower_case(name);
  const auto [entry, added] = values_.try_emplace(key);
  if (!added)
    throw ValuesError(where + ": " + name + " is given twice (also " + entry->second.value.where + ", as " +
                      entry->second.value.name + "); names compare ignoring case");
  entry->second.value = {std::move(name), value, std::move(where)};
  order_.push_back(key);
}

// A name that is already there keeps its place in `order_` and its `used` mark; only value,
// spelling and source change.
void ParameterValues::set(std::string name, double value) {
  const std::string key = lower_case(name);
  const auto [entry, added] = values_.try_emplace(key);
  if (added) order_.push_back(key);
  entry->second.value = {std::move(name), value, "--value"};
  entry->second.from_option = true;
}

// The pointer leads into a map node, so adding other names leaves it valid, but a later `set` of
// this name changes what it shows.
const ParameterValue* ParameterValues::use(std::string_view name) {
  const auto found = values_.find(lower_case(name));
  if (found == values_.end()) return nullptr;
  found->second.used = true;
  return &found->second.value;
}

std::string ParameterValues::sources() const {
  const bool options = std::any_of(values_.begin(), values_.end(),
                                   [](const auto& entry) { return entry.second.from_option; });
  if (!file_.empty()) return file_ + (options ? " or --value" : "");
  return options ? "--value" : "no --values or --value given";
}

std::vector<std::string> ParameterValues::unused() const {
  std::vector<std::string> names;
  for (const std::string& key : order_) {
    const Entry& entry = values_.at(key);
    if (!entry.used) names.push_back(entry.value.name);
  }
  return names;
}

// The split is at the first "=", so any further one belongs to the value and is judged there.
std::pair<std::string, double> read_value_option(std::string_view text) {
  const std::size_t equals = text.find('=');
  const auto refuse = [&](const std::string& why) {
    return ValuesError("--value " + std::string(text) + ": " + why, "--value");
  };
  if (equals == std::string_view::npos) throw refuse("give NAME=VALUE");
  const std::string_view name = text.substr(0, equals);
  if (name.find_first_not_of(" \t") == std::string_view::npos) throw refuse("the name is empty");
  const ValueReading reading = read_value(text.substr(equals + 1));
  if (!reading.value) throw refuse("\"" + std::string(text.substr(equals + 1)) + "\" " + reading.problem);
  // The name has a non-blank character by now, so both searches succeed: " rue " gives first 1,
  // last 3 and the three letters between.
  const std::size_t first = name.find_first_not_of(" \t");
  return {std::string(name.substr(first, name.find_last_not_of(" \t") - first + 1)), *reading.value};
}

}  // namespace kelvane
