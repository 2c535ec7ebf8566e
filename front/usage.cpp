// The text of --help. The man page (packaging/kelvane.1) says the same; its
// test reads the options as the lines two blanks in below "Options", so a new
// option is one such line here and one .TP entry there.
#include "usage.h"

namespace kelvane {

std::string usage_text() {
  return R"(Usage: kelvane [-C DIR] [DB=database] [CL=table] [T=milliseconds] [GO] [!] [--no-window]
               [--dry-run] [--report=FILE] [--backup=first|each] [--restore]
               [--keep-columns] [--crlf] [--encoding=utf-8|windows-1252]
               [--capture=FILE] [--run=ID] [--from=TEMPLATE] [--rebuild]
               [--manifest=FILE] [--verify] [--follow-symlinks] [--in-database-folder] [database]

Applies the change rows of one database table to plain-text parameter files:
for every file named in the table, a ".bak" copy, then the item-th number of
the given line replaced by the new text, in order of line and item (with T=0
all rows of a file in one rewrite). Every file is checked first: if any row
or file would fail, nothing is changed and every problem is listed.

Options (the prefixes in any case; the values keep theirs):
  -C DIR, --directory=DIR
                change to DIR first, as make and git do: relative paths,
                in DB= as in the table's fname column, are taken from DIR
  DB=path       the database: Access .mdb/.accdb or a SQLite file (told by
                content), or a CSV file (told by its name: .csv, or .tsv
                for tab-separated values)
  CL=table      the table of change rows (columns fname, line, item, cntnt;
                an optional column expect holds the text a row expects to
                replace: where the file as it was before the run holds
                another, the check fails and nothing is changed); a CSV file
                holds one table, named after the file without its
                extension, and CL= may be left out
  T=ms          pause after every file rewrite, in milliseconds (default 50;
                0: no pause; decimal, or hexadecimal after $, x or 0x)
  GO            connect and run at once
  !             with GO: close after the run
  --no-window   run without a window (the default where there is no display)
  --keep-columns  keep the other characters of each line in their columns:
                a longer or shorter new text takes its room from, or gives it
                to, the blanks just before the number (then those just after,
                leaving one blank); where there is no room the row fails and,
                checked before changing, nothing is changed. For fixed-width
                files: "   2.500  10.000" with item 1 "12.755" gives
                "  12.755  10.000"
  -n, --dry-run with GO: change nothing, print what each row would do
                ("crop.par:2:1: 8.0 -> 9.5", or the problem); exit status as
                the run would have it
  --report=FILE when the run ends (also after a failure): every row as CSV
                (fname,line,item,old,new,outcome); FILE - is standard output
  --backup=first  keep an existing .bak, so it stays the file as it was
                before the first run; --backup=each (the default): each
                run's .bak is the file as it was before that run
  --restore     with GO: put every file named in the table back from its .bak
                in place of the run (with --dry-run: only list them)
  --crlf        end every written line with CR LF; without it a file keeps
                the line end of its first line break (LF where it has none)
  --encoding=utf-8|windows-1252
                the encoding new texts are written in; without it, UTF-8
                where the file is valid UTF-8 with a non-ASCII character,
                else Windows-1252
  --capture=FILE  with GO: write, before any change, a change table (CSV:
                fname,line,item,cntnt) holding every row's item as it is now,
                in run order (a failing row has none); applied after the run,
                it puts every changed item back. With --dry-run it is written
                and nothing is changed
  --run=ID      take the rows whose run column is ID, and the rows whose run
                is empty (shared by every run); a table with a run column
                needs it
  --from=TEMPLATE  with -C DIR: build the run folder DIR from the template
                folder (the files the rows name copied, the rest linked),
                run there, and keep DIR only when the run succeeded; a DIR
                that holds this run already, whole, is left alone ("already
                done"): its manifest complete, the rows the same, every file
                the build wrote as it was written, every link and linked
                template file as they were (files the model wrote later do
                not count); a DIR that differs fails, naming the difference
  --rebuild     with --from: remove DIR, where its manifest shows that it
                was built from this template, and build it again (any other
                DIR is left as it is)
  --manifest=FILE  write what the run did as JSON: the table, the rows'
                digest and every file's SHA-256 before and after (a run
                folder built with --from holds its own, kelvane-run.json)
  --verify      with -C DIR or --manifest=FILE: hash the files again and list
                every one that no longer matches the manifest, and, for a run
                folder, every link and template file that changed since it
                was built; exit status 1 if any
  --follow-symlinks  change the file a symbolic link points to; without it a
                linked parameter file is replaced by a file of its own
  --in-database-folder  take relative fname paths from the database's folder
                (as the desktop entry's "Open with" does)
  -h, --help    this text
  --version     the version
  database      an existing file named without DB= is the database (as a file
                manager's "Open with" passes it)

A CSV file starts with a header line naming its columns: fname, line, item
and cntnt in any order and any case, other columns ignored. Values follow
RFC 4180: a value holding a comma, a quote or a line break is put in double
quotes, and a quote inside it is doubled. An empty line or item reads as 0.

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
}

}  // namespace kelvane
