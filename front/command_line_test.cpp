// Which options set what (case, order, unknown words) and which pauses are
// refused, each as a table of arguments.
#include "command_line.h"

#include <gtest/gtest.h>

#include <optional>

#include "database_errors.h"
#include "file_bytes.h"
#include "errors.h"
#include "params_tables.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

// The window's words as a program takes them: DB=, CL= and T= where given,
// else as they were.
struct RecordedOptions {
  // Start values that show when a word was not given: "?" stays without a database, while "DB="
  // replaces it with an empty string.
  std::string db_name = "?";
  // Not the request's pause, which is 0 without T=; this 50 stands for a window's own value that a
  // missing T= leaves alone.
  std::int32_t t_lag = 50;
  std::string table_name = "Edit6";

  // Reads the arguments, takes the words, and throws what was refused.
  CommandLine read(const std::vector<std::string>& arguments) {
    CommandLine line = read_command_line(arguments);
    // Falls back to the current field, so a second read() on the same object starts from what the
    // first one left.
    db_name = line.database.value_or(db_name);
    table_name = line.table.value_or(table_name);
    t_lag = line.pause.value_or(t_lag);
    // Comes after the words are copied, so a test can catch the error and still see in the fields
    // what was in force. The kept exception is thrown again with its own type, OptionError.
    if (line.refusal) std::rethrow_exception(line.refusal);
    return line;
  }
};

// Hexadecimal digits are a signed 32-bit pattern: in "-$FFFFFFFF" the digits mean -1 and the sign
// turns that into 1. A leading zero does not mean octal, so "0250" is 250.
TEST(PauseConversion, AcceptsDecimalAndHexadecimalWithin32Bits) {
  const struct {
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"250", 250},       {"$FA", 250},         {"0xFA", 250},   {"0XfA", 250},    {"xFA", 250},
      {"XFA", 250},       {"  250", 250},       {"+250", 250},   {"0250", 250},    {"0", 0},
      {"-0", 0},          {"2147483647", 2147483647},            {"-$FFFFFFFF", 1},
      {"$7FFFFFFF", 2147483647},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_pause_milliseconds(c.text), c.expected) << c.text;
  }
}

// The rows fail for different reasons. "$FFFFFFFF" and "-2147483648" do parse, to negative
// numbers, and are refused for their sign; "2147483648" is one above the limit; "\t250" fails
// because only spaces are skipped in front, and "250 " because nothing may follow the digits.
TEST(PauseConversion, RefusesAnythingElseNamingTheText) {
  const char* cases[] = {"",     "+",      "-",           "1.5",      "250ms",     "2147483648",
                         "0x",   "$",      "0x100000000", " 25 0",    "250 ",      "\t250",
                         "-1",   "-0x1",   "$FFFFFFFF",   "-2147483648", "--1",    "0xG"};
  for (const char* text : cases) {
    try {
      parse_pause_milliseconds(text);
      // Records the failure and goes on, so one accepted text does not hide the rows after it.
      ADD_FAILURE() << "accepted: \"" << text << "\"";
    } catch (const OptionError& error) {
      // The quotes are part of what is searched for: a bare empty text would be found in any
      // message, but "\"\"" must really be there.
      EXPECT_NE(std::string(error.what()).find("\"" + std::string(text) + "\""), std::string::npos)
          << error.what();
    }
  }
}

// Covers the window's words alone. Among the near misses, "-" is a plain word because an option
// needs a second character, and "--no-window" is a known option that touches none of the five
// values compared.
TEST(Options, ApplyInOrderWithLaterOverridingEarlier) {
  using Arguments = std::vector<std::string>;
  const struct {
    const char* name;
    Arguments arguments;
    // "?" and "Edit6" in a row mean that no argument set the value; an empty string means that
    // "DB=" or "CL=" was given with nothing after it.
    std::string db_name;
    std::string table_name;
    std::int32_t t_lag;
    bool auto_run;
    // "!" clears this by itself, with or without GO and on either side of it.
    bool stay_open;
  } cases[] = {
      {"none", {}, "?", "Edit6", 50, false, true},
      {"all", {"DB=/x/y.mdb", "CL=Plan", "T=0", "GO", "!"}, "/x/y.mdb", "Plan", 0, true, false},
      {"lower and mixed prefixes keep the value's case",
       {"db=A.mdb", "cL=MiXed", "t=$10", "gO"}, "A.mdb", "MiXed", 16, true, true},
      {"empty values", {"DB=", "CL="}, "", "", 50, false, true},
      {"later wins", {"DB=a", "DB=b", "CL=c", "CL=d", "T=1", "T=2"}, "b", "d", 2, false, true},
      {"! before GO", {"!", "GO"}, "?", "Edit6", 50, true, false},
      {"! alone", {"!"}, "?", "Edit6", 50, false, false},
      {"near misses are ignored",
       {"/GO", "GO!", "GOO", "!!", "DB", "xDB=a", "", "-", "--no-window"}, "?", "Edit6", 50,
       false, true},
      {"quoted path arrives whole", {"DB=C:\\my data\\p.mdb"}, "C:\\my data\\p.mdb", "Edit6", 50,
       false, true},
  };
  for (const auto& c : cases) {
    // A new object for each row, since values left from the row before would pass for start
    // values.
    RecordedOptions target;
    // GO and "!" are not copied into the target, so they are checked on the returned line.
    const CommandLine flags = target.read(c.arguments);
    EXPECT_EQ(target.db_name, c.db_name) << c.name;
    EXPECT_EQ(target.table_name, c.table_name) << c.name;
    EXPECT_EQ(target.t_lag, c.t_lag) << c.name;
    EXPECT_EQ(flags.auto_run, c.auto_run) << c.name;
    EXPECT_EQ(flags.stay_open, c.stay_open) << c.name;
  }
}

// The message depends on the form of the text once parsing has failed: all digits and no minus
// sign means too large. The longest value does not fit 64 bits either, but reading stops at the
// first digit that takes it past the limit, so the sum never wraps round. "$1FFFFFFFF" has nine
// hexadecimal digits and exceeds the 32-bit pattern.
TEST(PauseConversion, SaysWhenAValueIsTooLarge) {
  for (const char* text : {"99999999999", "2147483648", "$1FFFFFFFF", "99999999999999999999999"}) {
    try {
      parse_pause_milliseconds(text);
      ADD_FAILURE() << "accepted: \"" << text << "\"";
    } catch (const OptionError& error) {
      EXPECT_NE(std::string(error.what()).find("too large"), std::string::npos) << error.what();
    }
  }
}

// Whatever else the arguments say, an unknown "-" option stops them all:
// nothing takes effect, so no run starts without the option it was meant to
// have (a dry run that becomes a real one).
TEST(Options, AnUnknownDashOptionIsRefusedBeforeAnyTakesEffect) {
  const struct {
    std::vector<std::string> arguments;
    // A part of the message, not always the whole: it is looked up with find().
    const char* said;
  } cases[] = {
      {{"--dryrun"}, "unknown option \"--dryrun\" (did you mean --dry-run?)"},
      {{"--restor"}, "unknown option \"--restor\" (did you mean --restore?)"},
      {{"--keep-column"}, "did you mean --keep-columns?"},
      {{"--reprot=r.csv"}, "did you mean --report=r.csv?"},
      {{"-dry-run"}, "did you mean --dry-run?"},
      {{"--db=x.mdb"}, "did you mean DB=x.mdb?"},
      {{"-GO"}, "did you mean GO?"},
      {{"--verbose"}, "unknown option \"--verbose\" (see kelvane --help)"},
      {{"-platform", "offscreen"}, "unknown option \"-platform\" (see kelvane --help)"},
      {{"-N"}, "unknown option \"-N\""},
      {{"--dry-run=yes"}, "--dry-run takes no value"},
      {{"--report"}, "--report needs a value: --report=VALUE or --report VALUE"},
      {{"-C=run_1"}, "unknown option \"-C=run_1\""},
  };
  for (const auto& c : cases) {
    RecordedOptions target;
    // Good words placed ahead of the bad option. If arguments were applied while they are being
    // read, these would already have changed the target.
    std::vector<std::string> arguments = {"DB=first.mdb", "CL=plan", "T=7", "GO"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    try {
      target.read(arguments);
      ADD_FAILURE() << "accepted " << c.arguments.front();
    } catch (const OptionError& error) {
      EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
    }
    // read() has copied the words by the time it throws, so the start values here prove that the
    // line itself held none of them.
    EXPECT_EQ(target.db_name, "?") << c.arguments.front();
    EXPECT_EQ(target.table_name, "Edit6") << c.arguments.front();
    EXPECT_EQ(target.t_lag, 50) << c.arguments.front();
  }
}

TEST(Options, ValuesMayFollowAsTheNextArgumentAndDashDashEndsTheOptions) {
  RecordedOptions target;
  // Mixes options that take the next argument with "-n", which takes none: if "-n" used up
  // "--encoding", "utf-8" would be left as an ignored word and the encoding check would fail.
  const CommandLine flags =
      target.read({"--report", "r.csv", "--backup", "first", "-n", "--encoding", "utf-8", "GO"});
  EXPECT_EQ(flags.request.report_path, "r.csv");
  EXPECT_EQ(flags.request.backup, BackupMode::kKeepFirst);
  EXPECT_TRUE(flags.request.dry_run);
  EXPECT_EQ(flags.request.rewrite.encoding, EncodingChoice::kUtf8);
  EXPECT_TRUE(flags.auto_run);

  // A value that looks like an option is still the value.
  EXPECT_EQ(target.read({"--report", "--dry-run"}).request.report_path, "--dry-run");
  // read_option() uses up both arguments at once, so "--dry-run" is not looked at again as an
  // option.
  EXPECT_FALSE(target.read({"--report", "--dry-run"}).request.dry_run);

  RecordedOptions after_end;
  // Ahead of "--", "-plan.mdb" would be refused as an unknown option. After it the name is taken
  // as the database, though no such file is created here.
  const CommandLine ended = after_end.read({"CL=plan", "--", "-plan.mdb"});
  EXPECT_EQ(after_end.db_name, "-plan.mdb");
  EXPECT_EQ(after_end.table_name, "plan");
  RecordedOptions go_as_name;
  // The same word that starts a run elsewhere is just a file name here, as the next check shows.
  EXPECT_FALSE(go_as_name.read({"--", "GO"}).auto_run);
  EXPECT_EQ(go_as_name.db_name, "GO");
  EXPECT_FALSE(ended.auto_run);
}

TEST(Options, BadPauseStopsAtItsArgumentWithEarlierOptionsInForce) {
  RecordedOptions target;
  // The options are applied one by one until "1.5" throws: T=12 has already replaced the start
  // value of 50, and the two words behind the bad one are not reached.
  EXPECT_THROW(target.read({"DB=first.mdb", "T=12", "T=1.5", "DB=later.mdb", "CL=later"}), OptionError);
  EXPECT_EQ(target.db_name, "first.mdb");
  EXPECT_EQ(target.t_lag, 12);
  EXPECT_EQ(target.table_name, "Edit6");
}

// "Open with Kelvane" in a file manager passes the path alone.
TEST(Options, ABarePathToAnExistingFileIsTheDatabase) {
  const testing::ScratchDir scratch;
  const std::string folder = scratch.path().string();
  // The blank in the name checks that a path is taken as one argument and not split.
  const std::string database = folder + "/plan 1.sqlite";
  // One byte is no database, yet the file counts: what matters at this point is that it exists.
  testing::write_bytes(database, "x");
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string db_name;
  } cases[] = {
      {"path alone", {database}, database},
      {"later DB= wins", {database, "DB=other.mdb"}, "other.mdb"},
      {"later path wins", {"DB=other.mdb", database}, database},
      {"missing file is ignored", {folder + "/nowhere.mdb"}, "?"},
      {"folder is ignored", {folder}, "?"},
  };
  for (const auto& c : cases) {
    RecordedOptions target;
    target.read(c.arguments);
    EXPECT_EQ(target.db_name, c.db_name) << c.name;
  }
}

}  // namespace
}  // namespace kelvane

namespace kelvane {
namespace {

// Checks the long options in the request, first set together, then by default, then with bad
// values.
TEST(RunOptionArguments, SetTheRunsOptionsAndRefuseBadValues) {
  RecordedOptions target;
  const CommandLine flags = target.read({"--dry-run", "--restore", "--backup=first", "--report=out.csv", "--crlf",
                                          "--encoding=utf-8", "--keep-columns", "GO"});
  EXPECT_TRUE(flags.auto_run);
  EXPECT_TRUE(flags.request.dry_run);
  EXPECT_TRUE(flags.request.restore);
  EXPECT_EQ(flags.request.backup, BackupMode::kKeepFirst);
  EXPECT_EQ(flags.request.report_path, "out.csv");
  EXPECT_EQ(flags.request.rewrite.line_ends, LineEndChoice::kCrLf);
  EXPECT_EQ(flags.request.rewrite.encoding, EncodingChoice::kUtf8);
  EXPECT_TRUE(flags.request.rewrite.keep_columns);

  // The target is used again, but each read() returns a newly built line, so none of the options
  // above carry over into these defaults.
  const CommandLine defaults = target.read({"GO"});
  EXPECT_FALSE(defaults.request.dry_run);
  EXPECT_EQ(defaults.request.backup, BackupMode::kEachRun);
  EXPECT_EQ(defaults.request.rewrite.encoding, EncodingChoice::kGuess);

  // Values by name: --value repeats in order, --values names a file; an
  // explicit --backup=each is told apart from the default, which a table of
  // computed rows turns into keeping the first .bak.
  const CommandLine values =
      target.read({"--values", "samples.csv", "--value", "cn2=0.9", "--value=esco=0.05", "--backup=each", "GO"});
  EXPECT_EQ(values.request.values_path, "samples.csv");
  // The argument is split at its first "=" only: "--value=esco=0.05" gives the option "--value"
  // and the value "esco=0.05".
  EXPECT_EQ(values.request.value_options, (std::vector<std::string>{"cn2=0.9", "esco=0.05"}));
  EXPECT_TRUE(values.request.backup_each_asked);
  EXPECT_FALSE(defaults.request.backup_each_asked);
  // The later option also takes back the mark that "each" was asked for, not just the mode.
  EXPECT_FALSE(target.read({"--backup=each", "--backup=first", "GO"}).request.backup_each_asked);

  // An empty value is refused for these two paths, unlike "DB=" and "CL=", which accept one.
  for (const char* bad : {"--backup=second", "--encoding=latin9", "--report=", "--values="}) {
    try {
      target.read({bad});
      ADD_FAILURE() << "accepted " << bad;
    } catch (const OptionError& error) {
      const std::string text(bad);
      // Looks for the option's name alone: for "--backup=second" the message must contain
      // "--backup".
      EXPECT_NE(std::string(error.what()).find(text.substr(0, text.find('='))), std::string::npos)
          << error.what();
    }
  }
}

}  // namespace
}  // namespace kelvane

namespace kelvane {
namespace {

// What cannot be taken is kept for the program to say when its turn comes;
// what the program is asked to do is known whatever value is refused, and
// the words before a refused value are in force.
TEST(CommandLineRefusal, SaysWhenItCountsAndWhatStaysInForce) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    // Tells the stage that failed. The first row also holds the unknown "--dryrun", but the
    // folders are taken out first and that failure ends the reading.
    Refusal refused;
    // Looked up before the options are read strictly, so it is known even beside an unknown
    // option. After a folder refusal it stays false, because the reading ends before it.
    bool help;
    // Set in the pass over the program's options, which runs before the run's options: "T=x" stops
    // the second pass, when "--version" has already counted.
    bool version;
    // Optional, to tell "T=0", a pause of 0, from no T= at all. With "T=5" and then "T=x" the 5
    // stays.
    std::optional<std::int32_t> pause;
    std::optional<std::string> database;
  } cases[] = {
      {"-C without its folder", {"--dryrun", "-C"}, Refusal::kFolders, false, false, std::nullopt, std::nullopt},
      {"--from without -C", {"--from=model", "GO"}, Refusal::kFolders, false, false, std::nullopt, std::nullopt},
      {"an unknown option beside --help", {"DB=a", "--dryrun", "--help"}, Refusal::kOptions, true, false,
       std::nullopt, std::nullopt},
      {"--help after --", {"--", "--help"}, Refusal::kNone, true, false, std::nullopt, "--help"},
      {"a bad pause before --version", {"T=5", "T=x", "DB=a", "--version"}, Refusal::kValue, false, true, 5,
       std::nullopt},
      {"a bad option value", {"DB=a", "--backup=second", "T=9"}, Refusal::kValue, false, false, std::nullopt, "a"},
      {"nothing refused", {"DB=a", "T=0", "--version"}, Refusal::kNone, false, true, 0, "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Calls the reader directly rather than through RecordedOptions, so a refusal is not thrown
    // and a missing word shows as empty instead of as a start value.
    const CommandLine line = read_command_line(c.arguments);
    EXPECT_EQ(line.refused, c.refused);
    // The reason and the exception must come together: a program that sees a reason has something
    // to report or rethrow.
    EXPECT_EQ(line.refusal != nullptr, c.refused != Refusal::kNone);
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.pause, c.pause);
    EXPECT_EQ(line.database, c.database);
  }
}

TEST(CommandLineRefusal, TheRequestsPauseIsTheLastGivenOrNone) {
  // Nobody watches a run without a window: no T=, no pause.
  EXPECT_EQ(read_command_line({"GO"}).request.pause_milliseconds, 0);
  // The line's own pause stays empty although the request says 0, so a window can still tell that
  // T= was not given.
  EXPECT_FALSE(read_command_line({"GO"}).pause.has_value());
  // $FA is 250; the later T=0 replaces it.
  EXPECT_EQ(read_command_line({"T=$FA", "T=0"}).request.pause_milliseconds, 0);
}

}  // namespace
}  // namespace kelvane
