// The sections a keyed row's scope may name: "[NAME]" headers, namelist
// groups "&NAME" or "$NAME" up to their end, and "BEGIN NAME" blocks up to
// "END NAME". Names compare ignoring ASCII case and runs of blanks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "key_line.h"
#include "key_scan.h"

namespace kelvane {

// `text` with the blanks around it dropped and each run of blanks inside it
// one space.
std::string collapse_blanks(std::string_view text);
// The form in which two section names compare: blanks collapsed, ASCII
// lower case.
std::string section_norm(std::string_view name);

struct SectionHeader {
  SectionKind kind = SectionKind::kWholeFile;
  std::string name;  // blanks collapsed, as the file spells it
  std::string norm;
  std::size_t after = 0;  // the first byte after the header on its line
};

// The section that `line` opens, if it opens one.
std::optional<SectionHeader> read_section_header(const KeyLine& line);

// Whether `line` ends a namelist group: it starts with "/", "&end" or
// "$end", is "&" or "$" alone, or holds a visible "/" from `from` on.
bool ends_group(const KeyLine& line, std::size_t from);

// Whether `line` ends the block whose name is `norm`: "END" and the name, or
// "END" and the name's first word.
bool ends_block(const KeyLine& line, std::string_view norm);

}  // namespace kelvane
