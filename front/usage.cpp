// The text of --help: the usage line and the options' help come from the
// option table; the rest is said here. The man page (packaging/kelvane.1)
// says the same; its test reads the options from this text as the lines two
// blanks in below "Options".
#include "usage.h"

#include "option_table.h"

namespace kelvane {
namespace {

// Builds the --help text from fixed passages and the option table. usage_text puts the parts in
// order: the wrapped usage line, the introduction, one help entry for each table row, then the
// notes. An option added to the table therefore shows up here without a change to this code, while
// the fixed passages have to be kept in step by hand. The layout counts bytes as columns, which
// holds for ASCII text only.
constexpr std::string_view kUsageStart = "Usage: kelvane";
// The usage line's options wrap here, under the first of them.
constexpr std::size_t kUsageWidth = 88;
// 14 characters and one blank: the first option's bracket stands in column 15, counted from 0, on
// the first line and on wrapped ones.
constexpr std::size_t kUsageIndent = kUsageStart.size() + 1;
// An option's help starts in this column, beside a label that leaves room.
constexpr std::size_t kHelpColumn = 16;
constexpr std::size_t kOptionIndent = 2;
// Labels of 14 to 20 characters keep their help on the same line, though it then starts right of
// the help column; longer ones push it to the next line.
constexpr std::size_t kLongestLabelBeside = 20;

// Printed exactly as broken here, since nothing wraps it later. The blank line at its end
// separates it from the options heading.
constexpr std::string_view kIntro = R"(Applies the change rows of one database table to plain-text parameter files:
for every file named in the table, a ".bak" copy, then the item-th number of
the given line replaced by the new text, in order of line and item (with T=0
all rows of a file in one rewrite). Every file is checked first: if any row
or file would fail, nothing is changed and every problem is listed.

)";

constexpr std::string_view kOptionsHeading = "Options (the prefixes in any case; the values keep theirs):\n";

// The line break right after the opening parenthesis makes the blank line below the last option.
// In this raw string a backslash is an ordinary character, and a closing parenthesis directly
// followed by a double quote would end the text early.
constexpr std::string_view kNotes = R"(
A CSV file starts with a header line naming its columns: fname, line, item
and cntnt in any order and any case, other columns ignored. Values follow
RFC 4180: a value holding a comma, a quote or a line break is put in double
quotes, and a quote inside it is doubled. An empty line or item reads as 0.

A spreadsheet holds one table per sheet, named as the sheet (one sheet: CL=
may be left out). Its first row that holds anything names the columns;
empty rows are skipped. A cell gives the text the sheet shows: numbers in
General (fewest digits, at most 15), 0, 0.00, #,##0.00 (no grouping) or
0.00E+00, a formula its stored result; any other number format (date,
percent, currency), a formula without a stored result, TRUE/FALSE or an
error in a column the run reads fails, naming the cell (cdypflan!D4). line
and item take whole numbers; an .xls file follows the same rules.

A linked Access table is read from its back end: the path the link stores
(\ read as /), else the file of that name in the front end's folder; an
ODBC link is refused.

Computed rows (optional columns, any case, in every kind of table): op is
set (or empty: cntnt is the new text), mul (the number times v) or add (the
number plus v); param names v's value in --values/--value (cntnt then stays
empty), else v is cntnt; format is one printf conversion (%.3f, %10.4E,
%g). The number is the one the item holds in the pristine file: the first
.bak (such a table keeps it, as --backup=first), or under --from the
template's file, so a table run twice gives the same file. Without format
the value is written as that number was: its decimals (at least), a whole
number whole, an exponent (E, e, D or d) with its letter, sign and digits.

Keyed rows (optional columns, any case, in every kind of table): key names
the value by the name the file gives it (TBASE, start_year; empty or NULL:
an ordinary row), at a line's first name or before "=", outside quotes and
comments; section scopes it to [NAME], &NAME or BEGIN NAME. line then counts
from the key's line (0 or empty: that line) and item the numbers after the
key (negative: before it, leftwards). A key found nowhere or on several lines
fails the check, naming it; the dry run shows what each resolved to:
crop.par:2:1 (TBASE): 8.0 -> 9.5.

Without a window, errors and one line per file go to stderr, and the exit
status is 0 when everything ran, 1 when the connect or the run failed, and 2
for a bad option or when GO is missing. With a window it tells how the last
connect or run went: 0 (or no run made), 1 (failed or stopped), 2 (bad
option, nothing run after). An unknown option starting with "-" (--dryrun,
a prefix as --restor) ends the program with status 2 before anything is
touched, naming the option probably meant; a word that looks like a
mistyped option (DB without =) is reported and ignored. Options that take
a value take it after "=" or as the next argument (--report r.csv); "--"
ends the options. A failed write to standard output is status 1. Ctrl+C or
SIGTERM stops a run between two rows, writes the report and names the
files done (status 130 or 143); a second Ctrl+C ends it at once.

Examples:
  kelvane DB=/data/calibration.mdb CL=cdypflan T=0 GO !
  kelvane -C run_017 DB=../plan.csv T=0 GO !
  kelvane DB=plan.sqlite CL=plan --dry-run GO
  kelvane DB=plan.sqlite CL=plan --backup=first --report=changes.csv GO
  kelvane DB=plan.sqlite CL=plan --restore GO

More in the manual: man kelvane
)";

// Adds the options in table order and starts a new line before one that would pass the width. A
// single option is never split, even if it is wider than a line.
std::string usage_line() {
  std::string text(kUsageStart);
  // Where the current output line begins in text, so that text.size() - line_start is its length
  // so far.
  std::size_t line_start = 0;
  for (const OptionSpec& option : option_table()) {
    // Such an option is left out of the usage line only; its help entry is still printed.
    if (option.synopsis.empty()) continue;
    const std::string shown = "[" + std::string(option.synopsis) + "]";
    // The 1 is the blank before the bracket. After 80 columns an option shown in 7 characters
    // still fits (80 + 1 + 7 = 88), one of 8 wraps.
    if (text.size() - line_start + 1 + shown.size() > kUsageWidth) {
      text += "\n";
      line_start = text.size();
      // One blank short of the indent, because the blank added before each option supplies the
      // last one.
      text += std::string(kUsageIndent - 1, ' ');
    }
    text += " " + shown;
  }
  return text + "\n";
}

// "  LABEL  help", the help's further lines under its first; a long label
// stands on a line of its own.
std::string option_help(const OptionSpec& option) {
  const std::string indent(kOptionIndent, ' ');
  std::string text = indent + std::string(option.label);
  // The room for a label between the indent and the help column: 16 - 2 = 14.
  const std::size_t beside = kHelpColumn - kOptionIndent;
  // Strictly less, so that at least one blank separates label and help: a label of 13 characters
  // gets one, a label of 14 takes the next branch.
  if (option.label.size() < beside) {
    text += std::string(beside - option.label.size(), ' ');
  } else if (option.label.size() <= kLongestLabelBeside) {
    text += "  ";
  } else {
    text += "\n" + std::string(kHelpColumn, ' ');
  }
  // Each line break in the help is followed by 16 blanks, so the table's help text carries no
  // indent of its own. A break at its very end would leave a line of blanks.
  for (const char c : option.help) text += c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, c);
  return text + "\n";
}

}  // namespace

std::string usage_text() {
  // usage_line already ends its line, so the extra line break makes a blank one.
  std::string text = usage_line() + "\n" + std::string(kIntro) + std::string(kOptionsHeading);
  for (const OptionSpec& option : option_table()) text += option_help(option);
  return text + std::string(kNotes);
}

}  // namespace kelvane
