// Guessing a parameter file's encoding from all of its bytes: a file that
// merely happens to be valid UTF-8 in its first lines may not be further on.
#include "encoding_guess.h"

#include "utf.h"

namespace kelvane {

TextEncoding guess_encoding(LineReader& in, const CodePage& page) {
  Utf8Check check;
  in.scan_file([&](std::string_view chunk) {
    check.feed(chunk);
    return !check.malformed();
  });
  return check.valid() && check.non_ascii() ? TextEncoding::utf8() : TextEncoding(page);
}

TextEncoding choose_encoding(EncodingChoice choice, bool new_text_non_ascii, LineReader& in,
                             const CodePage& page) {
  switch (choice) {
    case EncodingChoice::kUtf8: return TextEncoding::utf8();
    case EncodingChoice::kWindows1252: return TextEncoding(page);
    case EncodingChoice::kGuess: break;
  }
  return new_text_non_ascii ? guess_encoding(in, page) : TextEncoding(page);
}

}  // namespace kelvane
