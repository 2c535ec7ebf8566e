// The encoding a parameter file's text is in: its single-byte code page, or
// UTF-8. Unchanged bytes never pass through it; it decodes the old texts a
// plan shows and encodes the new texts a rewrite writes.
#pragma once

#include <string>
#include <string_view>

#include "code_page.h"

namespace kelvane {

class TextEncoding {
 public:
  static TextEncoding utf8() { return TextEncoding(nullptr); }
  explicit TextEncoding(const CodePage& page) : page_(&page) {}

  bool is_utf8() const { return page_ == nullptr; }

  // What UTF-8 cannot read becomes U+FFFD.
  std::u16string decode(std::string_view bytes) const;
  // A character the encoding lacks becomes "?" and sets `substituted`.
  std::string encode(std::u16string_view text, bool& substituted) const;

 private:
  explicit TextEncoding(const CodePage* page) : page_(page) {}

  const CodePage* page_;  // none for UTF-8
};

// True when `text` holds a character outside ASCII, the one kind of new text
// whose bytes depend on the file's encoding.
bool holds_non_ascii(std::u16string_view text);

}  // namespace kelvane
