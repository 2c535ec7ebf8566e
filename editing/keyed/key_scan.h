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

class ItemBytes;

// The kind of scope a keyed row's section named, as the file wrote its
// header: "[NAME]", "&NAME", "$NAME" or "BEGIN NAME"; the whole file when the
// row gives no section.
enum class SectionKind { kWholeFile, kBracket, kAmpersandGroup, kDollarGroup, kBlock };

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
  SectionKind section_kind = SectionKind::kWholeFile;  // how the file wrote the row's section
};

// A scope as the messages show it, with the section spelled as the table
// gives it: "[OPTIONS]", "&time_control", "BEGIN GRIDDATA"; empty for the
// whole file.
std::string scope_label(SectionKind kind, std::string_view section);

// A keyed row's key with its scope, as the dry run shows what it resolved
// to: "TBASE", "&time_control start_year", "[OPTIONS] Units".
std::string keyed_label(const KeyedAddress& address, SectionKind kind);

// Why a keyed row does not resolve, in words that follow the file's name
// ("no key \"TBSE\" (did you mean \"TBASE\"?)").
struct KeyedProblem {
  std::string text;
};

using KeyedResult = std::variant<KeyedPlace, KeyedProblem>;

// Fed the file's lines in order, without their line ends (a CR left at the
// end reads as a blank), then asked once for each address's result, in the
// order the addresses were given. Holds none of the file's lines: what a
// pending address needs of a line below its key is taken as the line passes.
// Where a key is not found, its message suggests the closest name of its
// scope: see NamesPass for when those names are gathered.
class KeyScan {
 public:
  // kFirst: the names are gathered as the lines pass, so that one feeding
  // of the lines is all; every line is then read whole. kSecond: a caller
  // that can feed the lines again does so when second_pass() asks (only
  // where a key was not found), and the first feeding passes over most
  // lines at a glance.
  enum class NamesPass { kFirst, kSecond };

  // Numbers are those of the item rule's set: "-", "." and the digits unless
  // `item_bytes` says otherwise.
  explicit KeyScan(std::vector<KeyedAddress> addresses, NamesPass names = NamesPass::kFirst);
  KeyScan(std::vector<KeyedAddress> addresses, const ItemBytes& item_bytes, NamesPass names = NamesPass::kFirst);
  ~KeyScan();
  KeyScan(const KeyScan&) = delete;
  KeyScan& operator=(const KeyScan&) = delete;

  void take_line(std::string_view line);
  // After the lines: true when they are wanted once more, from the first,
  // before finish(); false when every key was found (or failed otherwise),
  // and always under NamesPass::kFirst.
  bool second_pass();
  std::vector<KeyedResult> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kelvane
