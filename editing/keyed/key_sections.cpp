// Recognising section headers and ends on a line read for keyed rows.
#include "key_sections.h"

#include <vector>

namespace kelvane {

namespace {

// Whether the visible text at `pos` is the word `word` (lower case), in any
// case, with no name character after it.
bool word_at(const KeyLine& line, std::size_t pos, std::string_view word) {
  const std::string_view text = line.text();
  // The length test keeps every text[pos + i] below inside the visible part, so a word that runs
  // into the comment does not match. Testing kNone here lets ends_block pass first_text()
  // unchecked.
  if (pos == KeyLine::kNone || pos + word.size() > line.comment()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (ascii_lower(text[pos + i]) != word[i]) return false;
  const std::size_t after = pos + word.size();
  // "end" matches before a blank or at the end of the text, but not in "endif".
  return after == text.size() || !is_name_char(text[after]);
}

std::optional<SectionHeader> bracket_header(const KeyLine& line, std::size_t open) {
  const std::string_view visible = line.text().substr(0, line.comment());
  const std::size_t close = visible.find(']', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  // The first ']' closes the header: "[ A  B ] x" with `open` 0 has `close` 7, giving the name "A
  // B" and `after` 8.
  SectionHeader header{SectionKind::kBracket, collapse_blanks(visible.substr(open + 1, close - open - 1)), {},
                       close + 1};
  if (header.name.empty()) return std::nullopt;
  return header;
}

std::optional<SectionHeader> group_header(const KeyLine& line, std::size_t sigil) {
  const std::size_t end = line.name_end(sigil + 1);
  // "&end" must not open a group, or the line that ends one group would start another named "end".
  // A sigil with no name after it opens nothing either.
  if (end == sigil + 1 || word_at(line, sigil + 1, "end")) return std::nullopt;
  const SectionKind kind = line.text()[sigil] == '&' ? SectionKind::kAmpersandGroup : SectionKind::kDollarGroup;
  return SectionHeader{kind, std::string(line.text().substr(sigil + 1, end - sigil - 1)), {}, end};
}

std::optional<SectionHeader> block_header(const KeyLine& line, std::size_t begin) {
  // Steps over the five letters of "begin", which read_section_header has already matched.
  const std::size_t name = begin + 5;
  if (name >= line.comment() || !is_blank(line.text()[name])) return std::nullopt;
  // The name takes all the visible text that is left, so `after` is where the comment starts.
  SectionHeader header{SectionKind::kBlock, collapse_blanks(line.text().substr(name, line.comment() - name)), {},
                       line.comment()};
  if (header.name.empty()) return std::nullopt;
  return header;
}

}  // namespace

std::string collapse_blanks(std::string_view text) {
  std::string out;
  bool gap = false;
  for (const char c : text) {
    if (is_blank(c)) {
      // A gap is only noted here and written before the next non-blank, so blanks at either end
      // leave nothing: " a  b " gives "a b".
      gap = !out.empty();
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    out += c;
  }
  return out;
}

std::string section_norm(std::string_view name) {
  std::string norm = collapse_blanks(name);
  for (char& c : norm) c = ascii_lower(c);
  return norm;
}

std::optional<SectionHeader> read_section_header(const KeyLine& line) {
  const std::size_t first = line.first_text();
  if (first == KeyLine::kNone) return std::nullopt;
  const char c = line.text()[first];
  // Most lines open nothing: a look at their first byte says so.
  if (c != '[' && c != '&' && c != '$' && c != 'b' && c != 'B') return std::nullopt;
  std::optional<SectionHeader> header;
  if (c == '[') {
    header = bracket_header(line, first);
  } else if (c == '&' || c == '$') {
    header = group_header(line, first);
  } else if (word_at(line, first, "begin")) {
    header = block_header(line, first);
  }
  // The three readers leave `norm` empty; it is filled here for whichever matched.
  if (header) header->norm = section_norm(header->name);
  return header;
}

bool ends_group(const KeyLine& line, std::size_t from) {
  const std::size_t first = line.first_text();
  // "&end", "$end", and the older dialects' "&" or "$" alone.
  if (from == 0 && first != KeyLine::kNone && (line.text()[first] == '&' || line.text()[first] == '$') &&
      (word_at(line, first + 1, "end") || line.skip_blanks(first + 1) == line.comment()))
    return true;
  const std::vector<std::size_t>& slashes = line.slashes();
  // Testing the last slash alone is enough as long as slashes() lists them in rising order. In "&a
  // x=1 /" with `from` 2, the slash at 7 ends the group on its opening line.
  return !slashes.empty() && slashes.back() >= from;
}

bool ends_block(const KeyLine& line, std::string_view norm) {
  const std::size_t first = line.first_text();
  if (!word_at(line, first, "end")) return false;
  // The match above guarantees that first + 3 is not past comment(), so the length cannot wrap
  // below zero.
  const std::string rest = section_norm(line.text().substr(first + 3, line.comment() - first - 3));
  // `norm` must already be in section_norm form. For "solver main", "END Solver" matches by the
  // first word, while "END main" and a bare "END" do not.
  return rest == norm || rest == norm.substr(0, norm.find(' '));
}

}  // namespace kelvane
