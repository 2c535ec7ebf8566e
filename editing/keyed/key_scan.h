// Finds where keyed rows stand in a parameter file: a value named by its key
// (and optionally its section), resolved to the ordinary line and item that
// the rest of the run applies, in one pass over the file's lines.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelvane {

// What a keyed row gives: its key and section (blanks around them dropped by
// the table's reader), and its line and item as the table holds them (a NULL
// or empty line reads as 0, the key's own line).
struct KeyedAddress {
  std::string key;
  std::string section;
  long line = 0;
  long item = 0;
};

// Where a keyed row resolved to: the ordinary line (from 1) and the ordinary
// item (from 1, counted over the whole line by the item rule, hidden text
// included), as an ordinary row naming them would give.
struct KeyedPlace {
  long line = 0;
  long item = 0;
};

// Why a keyed row does not resolve, in words that follow the file's name
// ("no key \"TBSE\" (did you mean \"TBASE\"?)").
struct KeyedProblem {
  std::string text;
};

using KeyedResult = std::variant<KeyedPlace, KeyedProblem>;

// Fed the file's lines in order, without their line ends, then asked once for
// each address's result, in the order the addresses were given. Holds no more
// of the file than the lines a pending address still needs.
class KeyScan {
 public:
  explicit KeyScan(std::vector<KeyedAddress> addresses);
  ~KeyScan();
  KeyScan(const KeyScan&) = delete;
  KeyScan& operator=(const KeyScan&) = delete;

  void take_line(std::string_view line);
  std::vector<KeyedResult> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kelvane
