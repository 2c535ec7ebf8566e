// The one pass over a file's lines that resolves its keyed rows. Keys are
// indexed by their first word, and only the words that may start a key are
// looked up: the line's first name, and those close enough before an '=' to
// end there; most fail a small filter before any hashing. A row's item is
// resolved on the line it lands on as that line passes, so no line is kept.
// The names that a missing key's message suggests are gathered, for a
// caller that can feed the lines twice, only in a second pass when some key
// was not found.
#include "key_scan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "code_page.h"
#include "item_stream.h"
#include "key_items.h"
#include "key_line.h"
#include "printable_text.h"
#include "key_names.h"
#include "key_sections.h"

namespace kelvane {

namespace {

constexpr std::size_t kOutside = static_cast<std::size_t>(-1);
constexpr std::size_t kWholeFile = 0;
// The first bytes, ASCII lower case, of a line that may open or close a
// section or starts hidden.
constexpr std::string_view kHeaderOrHiding = "[&$/b'\"!#;";
// What the quick look at a line asks of a byte, by a table rather than by
// comparisons: whether it hides text or stands between a key and its value
// (a mark), and whether a name may start with it.
enum ByteClass : std::uint8_t { kOther, kMark, kNameStart };

constexpr std::array<std::uint8_t, 256> byte_classes() {
  std::array<std::uint8_t, 256> classes{};
  for (const char c : std::string_view("'\"!#;=/")) classes[static_cast<unsigned char>(c)] = kMark;
  for (int c = 'a'; c <= 'z'; ++c) classes[static_cast<std::size_t>(c)] = kNameStart;
  for (int c = 'A'; c <= 'Z'; ++c) classes[static_cast<std::size_t>(c)] = kNameStart;
  classes['_'] = kNameStart;
  return classes;
}

constexpr std::array<std::uint8_t, 256> kByteClasses = byte_classes();

std::uint8_t class_of(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

std::string lower_of(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ascii_lower(c);
  return lower;
}

// "3", "3 and 8", "3, 8 and 12": each line once.
std::string lines_text(std::vector<long> lines) {
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += i + 1 == lines.size() ? " and " : ", ";
    text += std::to_string(lines[i]);
  }
  return text;
}

// Words that may be a key's first word, by their length and their first,
// second and last bytes (ASCII case ignored), one bit each: a line's words
// mostly miss, at the cost of four bytes read.
class WordFilter {
 public:
  void add(std::string_view word) {
    const std::uint32_t slot = slot_of(word);
    bits_[slot / 64] |= std::uint64_t{1} << (slot % 64);
  }
  bool may_hold(std::string_view word) const {
    const std::uint32_t slot = slot_of(word);
    return (bits_[slot / 64] >> (slot % 64) & 1U) != 0;
  }

 private:
  static constexpr std::uint32_t kSlotBits = 16;
  static std::uint32_t folded(char c) { return static_cast<unsigned char>(c) | 0x20U; }
  static std::uint32_t slot_of(std::string_view word) {
    std::uint32_t mix = static_cast<std::uint32_t>(word.size());
    mix = mix * 131 + folded(word.front());
    mix = mix * 131 + folded(word.size() > 1 ? word[1] : '\0');
    mix = mix * 131 + folded(word.back());
    return (mix * 0x9E3779B1U) >> (32 - kSlotBits);
  }

  std::vector<std::uint64_t> bits_ = std::vector<std::uint64_t>((std::size_t{1} << kSlotBits) / 64);
};

std::string times_text(std::size_t count) { return count == 2 ? "twice" : std::to_string(count) + " times"; }

std::optional<KeyedProblem> refusal_of(const KeyedAddress& address) {
  if (address.key.empty()) return KeyedProblem{"a keyed row needs a key"};
  if (address.line >= 0 && address.item != 0 && (address.item > 0 || address.line == 0)) return std::nullopt;
  const std::string key = quoted(address.key);
  if (address.line < 0)
    return KeyedProblem{"line " + std::to_string(address.line) + " of key " + key +
                        " is above the key: a keyed row's line counts the lines below its key (0 or empty: the "
                        "key's own line)"};
  if (address.item == 0)
    return KeyedProblem{"item 0 of key " + key +
                        ": items count from 1 after the key, and from -1 leftwards before it"};
  if (address.item < 0 && address.line > 0)
    return KeyedProblem{"item " + std::to_string(address.item) + " on the line " + std::to_string(address.line) +
                        " below key " + key +
                        ": a negative item counts the numbers before the key, so only on the key's own line"};
  return std::nullopt;
}

// What the scan learns of one address.
struct Progress {
  std::optional<KeyedProblem> refusal;  // found before the scan
  std::size_t scope = kWholeFile;
  std::size_t key = 0;
  std::vector<long> stands;  // the lines the key stands on, a line twice when it stands twice there
  long array_line = 0;
  std::string array_element;
  std::optional<KeyedResult> outcome;  // on the first line the key stands on
  int serial = -1;                     // the section it stands in
};

struct WantedSection {
  std::vector<long> headers;
  SectionKind kind = SectionKind::kWholeFile;
  bool used = false;
  bool names_wanted = false;  // a key of the scope was not found: its names suggest one
  NameBook names;
};

}  // namespace

std::string scope_label(SectionKind kind, std::string_view section) {
  switch (kind) {
    case SectionKind::kWholeFile:
      return {};
    case SectionKind::kBracket:
      return "[" + std::string(section) + "]";
    case SectionKind::kAmpersandGroup:
      return "&" + std::string(section);
    case SectionKind::kDollarGroup:
      return "$" + std::string(section);
    case SectionKind::kBlock:
      return "BEGIN " + std::string(section);
  }
  return {};
}

std::string keyed_label(const KeyedAddress& address, SectionKind kind) {
  const std::string scope = scope_label(kind, address.section);
  return scope.empty() ? address.key : scope + " " + address.key;
}

struct KeyScan::State {
  State(std::vector<KeyedAddress> given, const ItemBytes& bytes, KeyScan::NamesPass names)
      : addresses(std::move(given)),
        item_bytes(bytes),
        line(item_bytes),
        progress(addresses.size()),
        names_as_lines_pass(names == KeyScan::NamesPass::kFirst) {
    wanted.emplace_back();
    keys.reserve(addresses.size());
    holders.reserve(addresses.size());
    key_numbers.reserve(addresses.size());
    keys_by_word.reserve(addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) index_address(i);
  }

  void index_address(std::size_t i);
  std::size_t index_key(const std::string& key);
  std::size_t index_section(const std::string& section);

  void take(std::string_view text);
  bool passes_quickly(std::string_view text) const;
  bool may_start_key(std::string_view text, std::size_t pos) const;
  bool start_names_pass();
  void place_line();
  void begin_section(const SectionHeader& header);
  void resolve_pending();
  void find_stands();
  void try_words(std::size_t from, std::size_t to);
  void try_word(std::size_t pos);
  void try_key(std::size_t key, std::size_t pos);
  void try_odd_keys();
  void on_stand(std::size_t key, const KeySpan& span);
  void record_stand(std::size_t i, const KeySpan& span);
  void on_array(std::size_t key, std::size_t index_begin, std::size_t index_end);
  void note_names();

  KeyedResult result_of(std::size_t i) const;
  std::optional<KeyedProblem> section_problem(std::size_t i) const;
  KeyedProblem missing_key(std::size_t i) const;
  KeyedProblem past_scope(std::size_t i, long target) const;

  std::vector<KeyedAddress> addresses;
  ItemBytes item_bytes;
  KeyLine line;
  std::vector<Progress> progress;

  std::vector<std::string> keys;                                         // lower case, by number
  std::vector<std::vector<std::size_t>> holders;                         // the addresses of each key
  std::unordered_map<std::string, std::size_t> key_numbers;
  std::unordered_map<std::string, std::vector<std::size_t>> keys_by_word;  // by the key's first word
  std::vector<std::size_t> odd_keys;                                     // keys with no first word
  WordFilter first_words;
  std::size_t longest_key = 0;
  std::vector<std::pair<std::size_t, std::size_t>> windows;  // where a line's words may start a key before '='

  std::vector<WantedSection> wanted;  // [kWholeFile]: the whole file
  std::unordered_map<std::string, std::size_t> wanted_by_norm;
  std::vector<std::string> file_sections;
  std::unordered_set<std::string> file_section_norms;

  long line_no = 0;
  SectionKind open_kind = SectionKind::kWholeFile;  // a group or block awaiting its end
  std::string open_norm;
  bool close_after = false;
  bool boundary = false;  // the line opens or closes a section
  std::size_t line_scope = kOutside;  // the wanted section the line is in
  int serial = -1;                    // which section, of all the file's, the line is in
  std::vector<long> serial_last_line;
  std::multimap<long, std::size_t> pending;  // addresses by the line below their key they land on
  std::string lower;
  bool names_as_lines_pass = false;  // the names gathered in the one pass, from every line read whole
  bool names_pass = false;           // the second pass, for the names only
};

void KeyScan::State::index_address(std::size_t i) {
  const KeyedAddress& address = addresses[i];
  Progress& state = progress[i];
  state.refusal = refusal_of(address);
  if (state.refusal) return;
  state.scope = index_section(address.section);
  wanted[state.scope].used = true;
  state.key = index_key(lower_of(address.key));
  holders[state.key].push_back(i);
}

std::size_t KeyScan::State::index_key(const std::string& key) {
  const auto [found, added] = key_numbers.emplace(key, keys.size());
  if (!added) return found->second;
  keys.push_back(key);
  holders.emplace_back();
  longest_key = std::max(longest_key, key.size());
  std::size_t end = 0;
  while (end < key.size() && is_name_char(key[end])) ++end;
  if (end == 0)
    odd_keys.push_back(found->second);
  else
    keys_by_word[key.substr(0, end)].push_back(found->second);
  if (end > 0) first_words.add(std::string_view(key).substr(0, end));
  return found->second;
}

std::size_t KeyScan::State::index_section(const std::string& section) {
  const std::string norm = section_norm(section);
  if (norm.empty()) return kWholeFile;
  const auto [found, added] = wanted_by_norm.emplace(norm, wanted.size());
  if (added) wanted.emplace_back();
  return found->second;
}

void KeyScan::State::take(std::string_view text) {
  ++line_no;
  if (!names_pass && !names_as_lines_pass && passes_quickly(text)) {
    if (serial >= 0) serial_last_line[static_cast<std::size_t>(serial)] = line_no;
    return;
  }
  line.read(text);
  place_line();
  if (names_pass) {
    note_names();
    return;
  }
  if (serial >= 0) serial_last_line[static_cast<std::size_t>(serial)] = line_no;
  resolve_pending();
  find_stands();
  if (names_as_lines_pass) note_names();
}

// Most lines hold no key, open and close nothing, and are no line that a
// key's row counts below it: this tells, without reading what the line
// hides, where no word that could start a key passes the filter. Any doubt
// (a quote or comment before the first name, a line that may open or close
// a section, a '/' in a group) leaves the line to the full reading.
bool KeyScan::State::passes_quickly(std::string_view text) const {
  if (!odd_keys.empty() || close_after || (!pending.empty() && pending.begin()->first == line_no)) return false;
  std::size_t pos = 0;
  while (pos < text.size() && is_blank(text[pos])) ++pos;
  if (pos == text.size()) return true;
  const char first = ascii_lower(text[pos]);
  if (kHeaderOrHiding.find(first) != std::string_view::npos) return false;
  if (first == 'e' && open_kind == SectionKind::kBlock) return false;
  // The first name: before it no byte may hide text or stand between a key
  // and its value.
  for (;; ++pos) {
    pos = find_mark_or_name_start(text, pos);
    if (pos == text.size()) break;
    if (class_of(text[pos]) == kMark) return false;
    if (pos == 0 || !is_name_char(text[pos - 1])) break;
  }
  if (pos < text.size() && may_start_key(text, pos)) return false;
  // The words that may end before an '=', whether it is hidden or not.
  const bool in_group = open_kind == SectionKind::kAmpersandGroup || open_kind == SectionKind::kDollarGroup;
  for (std::size_t equals = find_equals_or_slash(text, pos); equals < text.size();
       equals = find_equals_or_slash(text, equals + 1)) {
    if (text[equals] == '/') {
      if (in_group) return false;
      continue;
    }
    std::size_t end = equals;
    while (end > 0 && is_blank(text[end - 1])) --end;
    const bool index = end > 0 && text[end - 1] == ')';
    for (std::size_t word = index || end < longest_key ? 0 : end - longest_key; word < equals; ++word) {
      if (!is_name_char(text[word]) || (word > 0 && is_name_char(text[word - 1]))) continue;
      if (may_start_key(text, word)) return false;
    }
  }
  return true;
}

bool KeyScan::State::may_start_key(std::string_view text, std::size_t pos) const {
  std::size_t end = pos;
  while (end < text.size() && is_name_char(text[end])) ++end;
  return first_words.may_hold(text.substr(pos, end - pos));
}

// The scopes whose key was not found want their names; the lines pass again
// for them, the sections read as before, nothing else learnt twice.
bool KeyScan::State::start_names_pass() {
  if (names_as_lines_pass) return false;
  bool wanted_any = false;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const Progress& state = progress[i];
    if (state.refusal || state.array_line != 0 || !state.stands.empty() || section_problem(i)) continue;
    wanted[state.scope].names_wanted = true;
    wanted_any = true;
  }
  if (!wanted_any) return false;
  names_pass = true;
  line_no = 0;
  open_kind = SectionKind::kWholeFile;
  open_norm.clear();
  close_after = false;
  line_scope = kOutside;
  serial = -1;
  return true;
}

void KeyScan::State::place_line() {
  if (close_after) {
    close_after = false;
    open_kind = SectionKind::kWholeFile;
    line_scope = kOutside;
    serial = -1;
  }
  boundary = true;
  const bool in_group = open_kind == SectionKind::kAmpersandGroup || open_kind == SectionKind::kDollarGroup;
  if ((in_group && ends_group(line, 0)) || (open_kind == SectionKind::kBlock && ends_block(line, open_norm))) {
    close_after = true;
    return;
  }
  const std::optional<SectionHeader> header = read_section_header(line);
  boundary = header.has_value();
  if (!header) return;
  begin_section(*header);
  const bool group = header->kind == SectionKind::kAmpersandGroup || header->kind == SectionKind::kDollarGroup;
  if (group && ends_group(line, header->after)) close_after = true;
}

void KeyScan::State::begin_section(const SectionHeader& header) {
  open_kind = header.kind == SectionKind::kBracket ? SectionKind::kWholeFile : header.kind;
  open_norm = header.norm;
  const auto found = wanted_by_norm.find(header.norm);
  line_scope = found == wanted_by_norm.end() ? kOutside : found->second;
  if (names_pass) return;
  serial = static_cast<int>(serial_last_line.size());
  serial_last_line.push_back(line_no);
  if (file_section_norms.insert(header.norm).second) file_sections.push_back(header.name);
  if (line_scope == kOutside) return;
  wanted[line_scope].headers.push_back(line_no);
  wanted[line_scope].kind = header.kind;
}

void KeyScan::State::resolve_pending() {
  while (!pending.empty() && pending.begin()->first == line_no) {
    const std::size_t i = pending.begin()->second;
    pending.erase(pending.begin());
    Progress& state = progress[i];
    const ItemTarget target{addresses[i], line_no, state.stands.front(), wanted[state.scope].kind};
    if (state.scope != kWholeFile && state.serial != serial)
      state.outcome = past_scope(i, line_no);
    else
      state.outcome = item_below_key(line, target);
  }
}

// A key stands at the first name or before an '=' (after blanks, or after
// its index for an array's element): so of the other words only those that
// start at most the longest key's length before an '=' can begin one, or any
// before it where an index may stand between. Each word is tried once.
void KeyScan::State::find_stands() {
  if (!keys_by_word.empty()) {
    if (line.first_name() != KeyLine::kNone) try_word(line.first_name());
    const std::string_view text = line.text();
    windows.clear();
    for (const std::size_t equals : line.equals()) {
      std::size_t end = equals;
      while (end > 0 && is_blank(text[end - 1])) --end;
      const bool index = end > 0 && text[end - 1] == ')';
      windows.emplace_back(index || end < longest_key ? 0 : end - longest_key, equals);
    }
    std::sort(windows.begin(), windows.end());
    std::size_t done = 0;
    for (const auto& [from, to] : windows) {
      try_words(std::max(from, done), to);
      done = std::max(done, to);
    }
  }
  if (!odd_keys.empty()) try_odd_keys();
}

// The words that start in [from, to), but the first name, already tried.
void KeyScan::State::try_words(std::size_t from, std::size_t to) {
  const std::string_view text = line.text();
  for (std::size_t pos = from; pos < to;) {
    if (line.hidden(pos) || !is_name_char(text[pos])) {
      ++pos;
      continue;
    }
    const bool starts_word = pos == 0 || !is_name_char(text[pos - 1]);
    if (starts_word && pos != line.first_name()) try_word(pos);
    pos = line.name_end(pos);
  }
}

void KeyScan::State::try_word(std::size_t pos) {
  const std::size_t end = line.name_end(pos);
  const std::string_view word = line.text().substr(pos, end - pos);
  if (!first_words.may_hold(word)) return;
  lower.assign(word);
  for (char& c : lower) c = ascii_lower(c);
  const auto found = keys_by_word.find(lower);
  if (found != keys_by_word.end())
    for (const std::size_t key : found->second) try_key(key, pos);
}

void KeyScan::State::try_key(std::size_t key, std::size_t pos) {
  const std::string& name = keys[key];
  const std::string_view text = line.text();
  const std::size_t end = pos + name.size();
  if (end > line.comment()) return;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (line.hidden(pos + i) || ascii_lower(text[pos + i]) != name[i]) return;
  if (end < text.size() && is_name_char(text[end])) return;
  const std::size_t after = line.skip_blanks(end);
  const char next = after < line.comment() ? text[after] : '\0';
  if (next == '=') {
    const std::size_t values = after + 1 < text.size() && text[after + 1] == '=' ? after + 2 : after + 1;
    on_stand(key, {pos, end, values});
  } else if (next == '(') {
    const std::size_t close = line.closing_paren(after);
    const bool at_first = pos == line.first_name();
    if (at_first || (close != KeyLine::kNone && line.skip_blanks(close + 1) < line.comment() &&
                     text[line.skip_blanks(close + 1)] == '='))
      on_array(key, after, close);
  } else if (pos == line.first_name()) {
    on_stand(key, {pos, end, end});
  }
}

// A key that starts with no name character can only stand before an '='.
void KeyScan::State::try_odd_keys() {
  const std::string_view text = line.text();
  for (const std::size_t equals : line.equals()) {
    std::size_t end = equals;
    while (end > 0 && is_blank(text[end - 1])) --end;
    for (const std::size_t key : odd_keys) {
      const std::string& name = keys[key];
      if (name.size() > end) continue;
      const std::size_t pos = end - name.size();
      bool same = pos == 0 || !is_name_char(text[pos - 1]);
      for (std::size_t i = 0; same && i < name.size(); ++i)
        same = !line.hidden(pos + i) && ascii_lower(text[pos + i]) == name[i];
      if (same) on_stand(key, {pos, end, equals + 1 < text.size() && text[equals + 1] == '=' ? equals + 2 : equals + 1});
    }
  }
}

void KeyScan::State::on_stand(std::size_t key, const KeySpan& span) {
  for (const std::size_t i : holders[key]) {
    const std::size_t scope = progress[i].scope;
    if (scope == kWholeFile || scope == line_scope) record_stand(i, span);
  }
}

void KeyScan::State::record_stand(std::size_t i, const KeySpan& span) {
  Progress& state = progress[i];
  state.stands.push_back(line_no);
  if (state.stands.size() > 1) return;
  state.serial = serial;
  const KeyedAddress& address = addresses[i];
  if (address.line == 0)
    state.outcome = item_on_key_line(line, {address, line_no, line_no, wanted[state.scope].kind}, span);
  else
    pending.emplace(line_no + address.line, i);
}

void KeyScan::State::on_array(std::size_t key, std::size_t index_begin, std::size_t index_end) {
  const std::size_t end = index_end == KeyLine::kNone ? line.comment() : index_end + 1;
  for (const std::size_t i : holders[key]) {
    Progress& state = progress[i];
    const std::size_t scope = state.scope;
    if ((scope != kWholeFile && scope != line_scope) || state.array_line != 0) continue;
    state.array_line = line_no;
    state.array_element = addresses[i].key + std::string(line.text().substr(index_begin, end - index_begin));
  }
}

void KeyScan::State::note_names() {
  const auto wants = [this](const WantedSection& section) {
    return names_as_lines_pass ? section.used : section.names_wanted;
  };
  if (wants(wanted[kWholeFile])) wanted[kWholeFile].names.add_line(line, boundary);
  if (line_scope != kOutside && line_scope != kWholeFile && wants(wanted[line_scope]))
    wanted[line_scope].names.add_line(line, boundary);
}

std::optional<KeyedProblem> KeyScan::State::section_problem(std::size_t i) const {
  const Progress& state = progress[i];
  if (state.scope == kWholeFile) return std::nullopt;
  const std::string name = quoted(addresses[i].section);
  const std::vector<long>& headers = wanted[state.scope].headers;
  if (headers.size() > 1)
    return KeyedProblem{"section " + name + " stands " + times_text(headers.size()) + ", on lines " +
                        lines_text(headers) + ": a keyed row needs a section that stands once"};
  if (!headers.empty()) return std::nullopt;
  std::string known;
  for (const std::string& section : file_sections) known += (known.empty() ? "" : ", ") + quoted(section);
  return KeyedProblem{"no section " + name +
                      (known.empty() ? std::string(" (the file has no sections)") : " (the file has " + known + ")")};
}

KeyedProblem KeyScan::State::missing_key(std::size_t i) const {
  const Progress& state = progress[i];
  const std::string scope = scope_label(wanted[state.scope].kind, addresses[i].section);
  const std::string closest = wanted[state.scope].names.closest(addresses[i].key);
  return KeyedProblem{"no key " + quoted(addresses[i].key) + (scope.empty() ? "" : " in " + scope) +
                      (closest.empty() ? "" : " (did you mean " + quoted(closest) + "?)")};
}

KeyedProblem KeyScan::State::past_scope(std::size_t i, long target) const {
  const Progress& state = progress[i];
  const std::string scope = scope_label(wanted[state.scope].kind, addresses[i].section);
  const long last =
      scope.empty() ? line_no : serial_last_line[static_cast<std::size_t>(state.serial)];
  return KeyedProblem{"line " + std::to_string(addresses[i].line) + " below key " + quoted(addresses[i].key) +
                      " on line " + std::to_string(state.stands.front()) + " would be line " +
                      std::to_string(target) + ", past the end of " + (scope.empty() ? "the file" : scope) +
                      " at line " + std::to_string(last)};
}

KeyedResult KeyScan::State::result_of(std::size_t i) const {
  const Progress& state = progress[i];
  if (state.refusal) return *state.refusal;
  if (auto problem = section_problem(i)) return *problem;
  if (state.array_line == 0 && state.stands.size() == 1 && state.outcome) return *state.outcome;
  const std::string key = quoted(addresses[i].key);
  if (state.array_line != 0)
    return KeyedProblem{"key " + key + " names an array on line " + std::to_string(state.array_line) +
                        ": give the element, as " + quoted(state.array_element)};
  if (state.stands.empty()) return missing_key(i);
  if (state.stands.size() > 1) {
    const bool same_line = state.stands.size() == 2 && state.stands[0] == state.stands[1];
    return KeyedProblem{"key " + key + " stands " +
                        (same_line ? "twice on line " + std::to_string(state.stands[0])
                                   : "on lines " + lines_text(state.stands)) +
                        ": a keyed row needs a key that stands once (give its section, or its line and item)"};
  }
  if (state.outcome) return *state.outcome;
  return past_scope(i, state.stands.front() + addresses[i].line);
}

KeyScan::KeyScan(std::vector<KeyedAddress> addresses, NamesPass names)
    : KeyScan(std::move(addresses), ItemBytes(num_chars, CodePage::windows_1252()), names) {}

KeyScan::KeyScan(std::vector<KeyedAddress> addresses, const ItemBytes& item_bytes, NamesPass names)
    : state_(std::make_unique<State>(std::move(addresses), item_bytes, names)) {}

KeyScan::~KeyScan() = default;

void KeyScan::take_line(std::string_view line) { state_->take(line); }

bool KeyScan::second_pass() { return state_->start_names_pass(); }

std::vector<KeyedResult> KeyScan::finish() {
  std::vector<KeyedResult> results;
  results.reserve(state_->addresses.size());
  for (std::size_t i = 0; i < state_->addresses.size(); ++i) results.push_back(state_->result_of(i));
  return results;
}

}  // namespace kelvane
