// How a rewrite writes what it changes: the line ends, the encoding of the
// new texts, and whether the other numbers of a line keep their columns. The
// defaults keep each file's own conventions.
#pragma once

namespace kelvane {

enum class LineEndChoice {
  kKeepFileStyle,  // each line as it ends in the file (LF, CR LF, CR, or none at the end)
  kCrLf,           // CR LF after every line, the last one included (--crlf)
};

enum class EncodingChoice {
  kGuess,  // UTF-8 where the file is valid UTF-8 with a non-ASCII byte
  kUtf8,
  kWindows1252,
};

struct RewriteOptions {
  LineEndChoice line_ends = LineEndChoice::kKeepFileStyle;
  EncodingChoice encoding = EncodingChoice::kGuess;
  bool keep_columns = false;  // --keep-columns
  // A parameter file that is a symbolic link: by default the rewrite replaces
  // the link by a file of its own, since its target may be shared with other
  // runs; --follow-symlinks rewrites the target instead.
  bool follow_symlinks = false;
};

}  // namespace kelvane
