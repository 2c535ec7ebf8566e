// Parameter values by name, as an optimiser or a sampler hands them over
// (--values=FILE, --value NAME=VALUE): names compare ignoring ASCII case, and
// the rows that use a name are noted, so that a name no row uses can be
// pointed out (it is most often a typo).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "problem_list_error.h"

namespace kelvane {

// A values file or a --value that cannot be used; the message names the
// file and its line, or the option. Found when the run reads its values,
// after the command line was taken. A file with several problems lists
// them all, one a line, as the check before changing does, so that one
// round of mending gets a file right.
class ValuesError : public ProblemList, public OptionError {
 public:
  explicit ValuesError(const std::string& message, std::string option = "--values")
      : ProblemList("", "", {message}), OptionError(message, std::move(option)) {}
  // The problems of the file `label`; at least one.
  ValuesError(const std::string& label, std::vector<std::string> problems)
      : ProblemList("", "problems in " + label + "; nothing was changed:", std::move(problems)),
        OptionError(ProblemList::message(), "--values") {}
};

struct ParameterValue {
  std::string name;   // as first given
  double value = 0;
  std::string where;  // "values.csv line 3", "--value"
};

class ParameterValues {
 public:
  // Adds a value from a file. A name the file gives twice, in any case,
  // throws ValuesError naming both places.
  void add(std::string name, double value, std::string where);
  // Adds a --value: it wins over the file, and a later one over an earlier.
  void set(std::string name, double value);

  // The value of `name`, in any case, noting that a row used it.
  const ParameterValue* use(std::string_view name);

  bool empty() const { return values_.empty(); }
  // Where values came from, for a row whose name has none: "values.csv",
  // "values.csv or --value", "--value", or "no --values or --value given".
  std::string sources() const;
  // The names no row used, as first given, in their order.
  std::vector<std::string> unused() const;

  void set_file(std::string file) { file_ = std::move(file); }

 private:
  struct Entry {
    ParameterValue value;
    bool used = false;
    bool from_option = false;
  };

  std::map<std::string, Entry> values_;  // by name in lower case
  std::vector<std::string> order_;       // lower-case names in the order given
  std::string file_;
};

// "NAME=VALUE" of --value. Throws ValuesError naming the option.
std::pair<std::string, double> read_value_option(std::string_view text);

}  // namespace kelvane
