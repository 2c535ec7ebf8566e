// Which encoding a rewrite writes new texts in: the one the options name, or
// the one the file's bytes show.
#pragma once

#include "code_page.h"
#include "line_reader.h"
#include "rewrite_options.h"
#include "text_encoding.h"

namespace kelvane {

// UTF-8 where the file's bytes are well-formed UTF-8 and hold at least one
// non-ASCII byte, else `page`. Reads the file once more (up to the first
// malformed byte), without moving `in`'s read position.
TextEncoding guess_encoding(LineReader& in, const CodePage& page);

// The encoding for new texts as `choice` asks. A guess reads the file only
// when a new text holds a non-ASCII character: ASCII is the same in both
// encodings, so the file's page then serves.
TextEncoding choose_encoding(EncodingChoice choice, bool new_text_non_ascii, LineReader& in,
                             const CodePage& page);

}  // namespace kelvane
