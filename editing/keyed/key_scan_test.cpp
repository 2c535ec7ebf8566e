// Keyed rows resolved on small files in the syntax of each kind of
// parameter file, and on the traps of each rule. Each table is resolved in
// one scan, as the run resolves all rows of a file together.
#include "key_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kelvane {
namespace {

// Feeds `text` to a scan line by line, as the run does: without the LF, a CR
// before it left in place, and a last line without a line end as it is;
// twice where the scan asks for the names of a missing key's scope.
void feed(KeyScan& scan, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // With no LF left, `end` is npos and substr(0, npos) takes the whole rest, so a last line
    // without a line end is fed like the others.
    scan.take_line(text.substr(0, end));
    // This must come before remove_prefix: npos + 1 wraps to 0, so nothing would be removed and
    // the last line would be fed for ever.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Keeps the order of calls that KeyScan asks for: the lines, then second_pass(), then the lines
// again if wanted, then finish(). The results come back in the order of `addresses`, which is what
// lets callers match them by index.
std::vector<KeyedResult> resolve(std::string_view text, const std::vector<KeyedAddress>& addresses,
                                 KeyScan::NamesPass names = KeyScan::NamesPass::kSecond) {
  // The constructor takes its vector by value, so the caller's addresses are copied and stay
  // usable. No ItemBytes is given, so numbers are made of "-", "." and digits throughout these
  // tests.
  KeyScan scan(addresses, names);
  feed(scan, text);
  // The second feeding starts again from the first line, since `text` was passed by value and
  // still views the whole file. Under kFirst the scan never asks, so one function serves both
  // modes.
  if (scan.second_pass()) feed(scan, text);
  return scan.finish();
}

// An address and what it resolves to: a line and item, or a problem whose
// text holds `problem`.
struct Case {
  // Filled by position: key, section, lines below the key, item. A positive item counts numbers
  // after the key, or from the line's start when the row names a line below; a negative item
  // counts back from the key.
  KeyedAddress address;
  // The expected line in the file, from 1, not the offset below the key that the address holds. It
  // is not looked at when `problem` is set, so failing rows write 0 here and in `item`.
  long line = 0;
  // The expected item over the whole line, which often differs from the row's own. For "dx =
  // 3000.0, dy = 3000.5" the row asks for item 1 of dy, and the place is item 2, because 3000.0 is
  // counted first.
  long item = 0;
  // Empty means that the address must resolve. Otherwise it is a part of the message, so a row can
  // pin the words that matter to it without spelling out the whole text.
  std::string problem;
};

// Resolves the whole table in a single scan, so rows that fail and rows that succeed are pending
// side by side and must not disturb each other.
void expect_cases(std::string_view text, const std::vector<Case>& cases, KeyScan::NamesPass names) {
  std::vector<KeyedAddress> addresses;
  addresses.reserve(cases.size());
  for (const Case& c : cases) addresses.push_back(c.address);
  const std::vector<KeyedResult> results = resolve(text, addresses, names);
  // Guards the indexing below. A failed ASSERT returns from this function alone, so the overload
  // that calls it still goes on to the other names mode.
  ASSERT_EQ(results.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Puts the row's address into each failure message of this turn of the loop; without it a
    // failure would show the numbers but not which row of the table they came from.
    SCOPED_TRACE("key \"" + c.address.key + "\" section \"" + c.address.section + "\" line " +
                 std::to_string(c.address.line) + " item " + std::to_string(c.address.item));
    if (c.problem.empty()) {
      const auto* place = std::get_if<KeyedPlace>(&results[i]);
      // The streamed text is evaluated only when the assertion fails, and then the variant must
      // hold the other alternative, so std::get cannot throw here. The ASSERT also keeps the null
      // pointer from being read below, at the price of leaving the table's remaining rows
      // unchecked.
      ASSERT_NE(place, nullptr) << std::get<KeyedProblem>(results[i]).text;
      EXPECT_EQ(place->line, c.line);
      EXPECT_EQ(place->item, c.item);
    } else {
      const auto* problem = std::get_if<KeyedProblem>(&results[i]);
      ASSERT_NE(problem, nullptr) << "resolved to " << std::get<KeyedPlace>(results[i]).line << ":"
                                  << std::get<KeyedPlace>(results[i]).item;
      // Looks for the expected words anywhere in the message, so "has no number after it" matches
      // whichever key and line the message names before it.
      EXPECT_NE(problem->text.find(c.problem), std::string::npos) << problem->text;
    }
  }
}

// Each case with the names gathered in one pass and in a second one alike.
void expect_cases(std::string_view text, const std::vector<Case>& cases) {
  // Both modes must give the same places and the same messages, suggestions included. This is what
  // checks the quick reading of lines under kSecond against the full reading under kFirst.
  for (const KeyScan::NamesPass names : {KeyScan::NamesPass::kFirst, KeyScan::NamesPass::kSecond}) {
    SCOPED_TRACE(names == KeyScan::NamesPass::kFirst ? "names in the one pass" : "names in a second pass");
    expect_cases(text, cases, names);
  }
}

// Puts a CR before each LF, so "a\nb" becomes "a\r\nb". The input should have bare LF ends, as a
// CR already there would be doubled.
std::string with_crlf(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

constexpr std::string_view kNamelist =
    " &time_control\n"                                                   // 1
    " run_days                            = 0,\n"                        // 2
    " start_year                          = 2019, 2019,\n"               // 3
    " start_month                         = 06,   06,\n"                 // 4
    " history_outname = 'wrfout_d01 = 3', ! start_year = 1 in a comment\n"  // 5
    " /\n"                                                               // 6
    "\n"                                                                 // 7
    " &domains\n"                                                        // 8
    " time_step                           = 180,\n"                      // 9
    " dx = 3000.0, dy = 3000.5,\n"                                       // 10
    " dz = 3*0.5,\n"                                                     // 11
    " x(2) = 2.0,\n"                                                     // 12
    " /\n"                                                               // 13
    " &nml a = 1.0, b = 2.0 /\n"                                         // 14
    " b = 5\n"                                                           // 15
    " $other\n"                                                          // 16
    " dt = 60., q(1, 2) = 3, q2 = 4\n"                                   // 17
    " $end\n"                                                            // 18
    " &old\n"                                                            // 19
    " r = 1\n"                                                           // 20
    " &\n";                                                              // 21

const std::vector<Case> kNamelistCases = {
    {{"start_year", "", 0, 1}, 3, 1, ""},
    {{"start_year", "time_control", 0, 2}, 3, 2, ""},
    {{"START_YEAR", "TIME_CONTROL", 0, 2}, 3, 2, ""},
    {{"run_days", "", 0, 1}, 2, 1, ""},
    {{"start_month", "", 0, 2}, 4, 2, ""},
    {{"start_year", "", 0, 3}, 0, 0, "key \"start_year\" on line 3 has 2 numbers after it, so no item 3"},
    {{"history_outname", "", 0, 1}, 0, 0, "has no number after it"},
    {{"time_step", "domains", 0, 1}, 9, 1, ""},
    {{"dy", "", 0, 1}, 10, 2, ""},
    {{"dx", "", 0, 2}, 0, 0, "key \"dx\" on line 10 has 1 number after it, so no item 2"},
    {{"dz", "", 0, 1}, 0, 0, "line 11 is in the repeat \"3*0.5\""},
    {{"dz", "", 0, 2}, 0, 0, "line 11 is in the repeat \"3*0.5\""},
    {{"x", "", 0, 1}, 0, 0, "key \"x\" names an array on line 12: give the element, as \"x(2)\""},
    {{"x(2)", "domains", 0, 1}, 12, 2, ""},
    {{"start_year", "domains", 0, 1}, 0, 0, "no key \"start_year\" in &domains"},
    {{"start_yr", "", 0, 1}, 0, 0, "no key \"start_yr\" (did you mean \"start_year\"?)"},
    {{"run_days", "physics", 0, 1}, 0, 0, "no section \"physics\" (the file has \"time_control\", \"domains\""},
    // A group may close on its own line; what follows is outside it.
    {{"b", "nml", 0, 1}, 14, 2, ""},
    {{"b", "", 0, 1}, 0, 0, "key \"b\" stands on lines 14 and 15"},
    {{"a", "nml", 1, 1}, 0, 0, "past the end of &nml at line 14"},
    {{"dt", "other", 0, 1}, 17, 1, ""},
    {{"q", "other", 0, 1}, 0, 0, "give the element, as \"q(1, 2)\""},
    {{"q(1, 2)", "other", 0, 1}, 17, 4, ""},
    {{"q2", "other", 0, 1}, 17, 6, ""},
    {{"dt", "other", 1, 1}, 0, 0, "line 18 (1 below key \"dt\" on line 17) has no number, so no item 1"},
    {{"dt", "other", 2, 1}, 0, 0, "past the end of $other at line 18"},
    {{"r", "old", 2, 1}, 0, 0, "past the end of &old at line 21"},
};

TEST(KeyScan, FortranNamelist) { expect_cases(kNamelist, kNamelistCases); }

// CR LF ends, and a last line without a line end, change nothing.
TEST(KeyScan, FortranNamelistWithCrLf) {
  // feed() leaves the CR on each line, so it is the scan that has to read it as a blank, also
  // right after a closing "/" or "$end".
  std::string text = with_crlf(kNamelist);
  text.resize(text.size() - 2);
  expect_cases(text, kNamelistCases);
}

TEST(KeyScan, SwatValueBarName) {
  constexpr std::string_view kBasin =
      "Basin data           .bsn file Watershed: 4/14/2015 12:00:00 AM ArcSWAT 2012.10_2.16\n"  // 1
      "Water Balance:\n"                                                                     // 2
      "          1.000    | SFTMP : Snowfall temperature [C]\n"                               // 3
      "          0.336000 | ESCO : Soil evaporation compensation factor\n"                    // 4
      "          1.000    | EPCO : Plant water uptake compensation factor (like ESCO)\n"      // 5
      "          0.500    | SNO50COV : Fraction of SNOCOVMX that is 50% cover\n"              // 6
      "              0    | IEVENT: rainfall/runoff code (0 = daily rainfall/CN)\n"           // 7
      "     1100.0 2.0    | TSUM1 : sums\n"                                                   // 8
      "TSUM2 1100.0\n"                                                                        // 9
      "ab1.5\n";                                                                              // 10
  expect_cases(kBasin, {
                           {{"ESCO", "", 0, -1}, 4, 1, ""},
                           {{"esco", "", 0, -1}, 4, 1, ""},
                           {{"SFTMP", "", 0, -1}, 3, 1, ""},
                           {{"EPCO", "", 0, -1}, 5, 1, ""},
                           {{"ESCO", "", 0, 1}, 0, 0, "key \"ESCO\" on line 4 has no number after it, so no item 1"},
                           // Digits in the key are its own; in the description they count.
                           {{"SNO50COV", "", 0, 1}, 6, 3, ""},
                           {{"SNO50COV", "", 0, -1}, 6, 1, ""},
                           {{"SNO50", "", 0, -1}, 0, 0, "no key \"SNO50\""},
                           {{"IEVENT", "", 0, -1}, 7, 1, ""},
                           {{"IEVENT", "", 0, 1}, 0, 0, "has no number after it"},
                           {{"TSUM1", "", 0, -1}, 8, 2, ""},
                           {{"TSUM1", "", 0, -2}, 8, 1, ""},
                           {{"TSUM1", "", 0, -3}, 0, 0, "has 2 numbers before it, so no item -3"},
                           {{"TSUM2", "", 0, 1}, 9, 2, ""},
                           // A number that begins inside the key belongs to it.
                           {{"ab1", "", 0, 1}, 0, 0, "key \"ab1\" on line 10 has no number after it"},
                           {{"Water Balance", "", 0, 1}, 0, 0, "has no number after it"},
                       });
}

TEST(KeyScan, RomsDoubleEquals) {
  constexpr std::string_view kRoms =
      "! Time-stepping parameters. NDTFAST == 1\n"   // 1
      "      NTIMES == 1440\n"                       // 2
      "          DT == 300.0d0\n"                    // 3
      "     NDTFAST == 30\n"                         // 4
      "        TNU2 == 2*0.0d0                 ! m2/s\n"  // 5
      "     Akt_bak == 5.0d-6 4.0d-6           ! m2/s\n"  // 6
      "  LBC(isFsur) ==   Per     Clo      Per     Clo\n";  // 7
  // The letter d is not in the number set, so "5.0d-6 4.0d-6" reads as 5.0, -6, 4.0, -6, and item
  // 3 of Akt_bak is the start of the second value. LBC(isFsur) needs its subscript in the row,
  // even though it is a name and not a number.
  expect_cases(kRoms, {
                          {{"NTIMES", "", 0, 1}, 2, 1, ""},
                          {{"DT", "", 0, 1}, 3, 1, ""},
                          {{"NDTFAST", "", 0, 1}, 4, 1, ""},
                          {{"Akt_bak", "", 0, 3}, 6, 3, ""},
                          {{"TNU2", "", 0, 1}, 0, 0, "on line 5 is in the repeat \"2*0.0d0\""},
                          {{"LBC(isFsur)", "", 0, 1}, 0, 0, "has no number after it"},
                          {{"LBC", "", 0, 1}, 0, 0, "give the element, as \"LBC(isFsur)\""},
                      });
}

// Keys here contain blanks and run up to the "=", and the values mix digits with letters.
TEST(KeyScan, HecRasKeyValue) {
  // In "01JAN2000,0000,02JAN2000,0000" the letters and commas part the numbers into 01, 2000,
  // 0000, 02, 2000, 0000, so item 3 is the first 0000. The last line has no line end and must
  // still give its 5.
  constexpr std::string_view kPlan =
      "Plan Title=Plan 01\n"                                  // 1
      "Program Version=5.07\n"                                // 2
      "Short Identifier=Plan 01\n"                            // 3
      "Simulation Date=01JAN2000,0000,02JAN2000,0000\n"       // 4
      "Geom File=g01\n"                                       // 5
      "Std Step Tol= 0.1\n"                                   // 6
      "Computation Interval=5MIN";                            // 7, no line end
  expect_cases(kPlan, {
                          {{"Plan Title", "", 0, 1}, 1, 1, ""},
                          {{"plan title", "", 0, 1}, 1, 1, ""},
                          {{"Program Version", "", 0, 1}, 2, 1, ""},
                          {{"Short Identifier", "", 0, 1}, 3, 1, ""},
                          {{"Simulation Date", "", 0, 3}, 4, 3, ""},
                          {{"Std Step Tol", "", 0, 1}, 6, 1, ""},
                          {{"Computation Interval", "", 0, 1}, 7, 1, ""},
                          {{"Std Step Tolerance", "", 0, 1}, 0, 0, "(did you mean \"Std Step Tol\"?)"},
                      });
}

// Keys in these sections are followed by blanks or a tab, with no sign between key and value, and
// may themselves hold a blank, as "Specific Gravity" does.
TEST(KeyScan, IniSections) {
  constexpr std::string_view kInp =
      "[TITLE]\n"                                            // 1
      "EPANET Example Network 3\n"                           // 2
      "\n"                                                   // 3
      "[JUNCTIONS]\n"                                        // 4
      ";ID              \tElev        \tDemand\n"            // 5
      " 10              \t147         \t0           \t;\n"   // 6
      "\n"                                                   // 7
      "[OPTIONS]\n"                                          // 8
      " Units              \tGPM\n"                          // 9
      " Specific Gravity   \t1.0\n"                          // 10
      " Trials             \t40    ; Trials 7\n"             // 11
      "\n"                                                   // 12
      "[ Hydraulic   Times ]  ; the times\n"                 // 13
      " Duration           \t24:00\n"                        // 14
      " Trials             \t2\n";                           // 15
  expect_cases(kInp, {
                         {{"Trials", "OPTIONS", 0, 1}, 11, 1, ""},
                         {{"trials", "options", 0, 1}, 11, 1, ""},
                         {{"Specific Gravity", "OPTIONS", 0, 1}, 10, 1, ""},
                         {{"Trials", "Hydraulic Times", 0, 1}, 15, 1, ""},
                         {{"Duration", "hydraulic  times", 0, 2}, 14, 2, ""},
                         {{"Trials", "", 0, 1}, 0, 0, "key \"Trials\" stands on lines 11 and 15"},
                         {{"Units", "JUNCTIONS", 0, 1}, 0, 0, "no key \"Units\" in [JUNCTIONS]"},
                         {{"Trials", "OPTION", 0, 1}, 0, 0,
                          "no section \"OPTION\" (the file has \"TITLE\", \"JUNCTIONS\", \"OPTIONS\", "
                          "\"Hydraulic Times\")"},
                         // The next header is the next section's, not this one's.
                         {{"Trials", "OPTIONS", 2, 1}, 0, 0, "past the end of [OPTIONS] at line 12"},
                     });
}

TEST(KeyScan, Modflow6Blocks) {
  constexpr std::string_view kNpf =
      "# MODFLOW 6 npf: k in a comment\n"  // 1
      "BEGIN OPTIONS\n"                    // 2
      "  SAVE_SPECIFIC_DISCHARGE\n"        // 3
      "END OPTIONS\n"                      // 4
      "\n"                                 // 5
      "BEGIN GRIDDATA\n"                   // 6
      "  icelltype\n"                      // 7
      "    CONSTANT 1\n"                   // 8
      "  k\n"                              // 9
      "    CONSTANT 5.0\n"                 // 10
      "  k33 LAYERED\n"                    // 11
      "    CONSTANT 0.5\n"                 // 12
      "    CONSTANT 0.25  # layer 2\n"     // 13
      "END GRIDDATA\n"                     // 14
      "\n"                                 // 15
      "BEGIN PERIOD  1\n"                  // 16
      "  k 1 1 -0.05\n"                    // 17
      "END PERIOD\n"                       // 18
      "  k 7\n";                           // 19
  // A block's name takes in the words after its type, so "period 1" matches "BEGIN PERIOD  1". The
  // END line is the block's last: offset 3 from k33 reaches it and finds no number, offset 4 is
  // past the end. Three rows give addresses that fail whatever the file holds: a line above the
  // key, a negative item on a line below it, and item 0.
  expect_cases(kNpf, {
                         {{"icelltype", "GRIDDATA", 1, 1}, 8, 1, ""},
                         {{"k", "griddata", 1, 1}, 10, 1, ""},
                         {{"k33", "GRIDDATA", 2, 1}, 13, 1, ""},
                         {{"k33", "GRIDDATA", 0, 1}, 0, 0, "key \"k33\" on line 11 has no number after it"},
                         {{"k33", "GRIDDATA", 3, 1}, 0, 0,
                          "line 14 (3 below key \"k33\" on line 11) has no number, so no item 1"},
                         {{"k33", "GRIDDATA", 4, 1}, 0, 0, "past the end of BEGIN GRIDDATA at line 14"},
                         {{"k", "period 1", 0, 3}, 17, 3, ""},
                         {{"k", "PERIOD 1", 0, -1}, 0, 0, "has no number before it"},
                         {{"k", "", 0, 1}, 0, 0, "key \"k\" stands on lines 9, 17 and 19"},
                         {{"SAVE_SPECIFIC_DISCHARGE", "OPTIONS", 0, 1}, 0, 0, "has no number after it"},
                         {{"icelltype", "GRIDDATA", -1, 1}, 0, 0, "line -1 of key \"icelltype\" is above the key"},
                         {{"icelltype", "GRIDDATA", 1, -1}, 0, 0, "a negative item counts the numbers before the key"},
                         {{"icelltype", "GRIDDATA", 0, 0}, 0, 0, "item 0 of key \"icelltype\""},
                         {{"icelltype", "PACKAGEDATA", 1, 1}, 0, 0,
                          "no section \"PACKAGEDATA\" (the file has \"OPTIONS\", \"GRIDDATA\", \"PERIOD 1\")"},
                     });
}

// Each line sets one rule about what counts as a key or as its numbers, in a file without
// sections.
TEST(KeyScan, TrapsOfWhereAKeyStands) {
  constexpr std::string_view kTraps =
      "a = 1, b = 2, c = 3\n"            // 1
      "title = 'x = 1' ! y = 2\n"        // 2
      "\"z\" = 4\n"                      // 3
      "K33 = 3.0\n"                      // 4
      "K = 1.5\n"                        // 5
      "w = 1, w = 2\n"                   // 6
      "v = x(3)\n"                       // 7
      "u = 8 ! u = 9\n"                  // 8
      "s = 1\n"                          // 9
      "s = 2\n";                         // 10
  expect_cases(kTraps, {
                           {{"b", "", 0, 1}, 1, 2, ""},
                           {{"c", "", 0, 1}, 1, 3, ""},
                           {{"a", "", 0, 2}, 0, 0, "has 1 number after it, so no item 2"},
                           {{"x", "", 0, 1}, 0, 0, "no key \"x\""},
                           {{"y", "", 0, 1}, 0, 0, "no key \"y\""},
                           {{"z", "", 0, 1}, 0, 0, "no key \"z\""},
                           {{"K", "", 0, 1}, 5, 1, ""},
                           {{"k33", "", 0, 1}, 4, 2, ""},
                           {{"w", "", 0, 1}, 0, 0, "key \"w\" stands twice on line 6"},
                           {{"u", "", 0, 1}, 8, 1, ""},
                           {{"s", "", 0, 1}, 0, 0, "key \"s\" stands on lines 9 and 10"},
                       });
}

// Lines that hold no key are mostly passed over at a glance: these are the
// ones where a glance would mislead, around lines that do hold keys.
TEST(KeyScan, LinesWithoutKeysStillOpenAndCloseSections) {
  constexpr std::string_view kGlances =
      "&grp\n"                            // 1
      " alpha 1.0 'q = 2' / beta = 3\n"   // 2: a '/' ends the group, after a hidden '='
      " gamma = 4\n"                      // 3
      "BEGIN blk\n"                       // 4
      " end_time 5\n"                     // 5: no end of the block
      " delta 6\n"                        // 6
      "  END  BLK\n"                      // 7
      " delta 7\n";                       // 8
  expect_cases(kGlances, {
                             {{"beta", "grp", 0, 1}, 2, 3, ""},
                             {{"gamma", "grp", 0, 1}, 0, 0, "no key \"gamma\" in &grp (did you mean \"beta\"?)"},
                             {{"gamma", "", 0, 1}, 3, 1, ""},
                             {{"end_time", "blk", 0, 1}, 5, 1, ""},
                             {{"delta", "blk", 0, 1}, 6, 1, ""},
                             {{"delta", "blk", 2, 1}, 0, 0, "past the end of BEGIN blk at line 7"},
                             {{"delta", "", 0, 1}, 0, 0, "key \"delta\" stands on lines 6 and 8"},
                         });
}

TEST(KeyScan, SectionStandingTwiceFailsEveryRowInIt) {
  // "[ a ]" is the same section as "[A]" once blanks and case are set aside.
  constexpr std::string_view kTwice = "[A]\nx = 1\n[ a ]\ny = 2\n[B]\nx = 3\n";
  // The row for y fails although y stands once, because the section itself is ambiguous. [B] is
  // unaffected, and the list of sections names "A" a single time.
  expect_cases(kTwice, {
                           {{"x", "A", 0, 1}, 0, 0, "section \"A\" stands twice, on lines 1 and 3"},
                           {{"y", "A", 0, 1}, 0, 0, "section \"A\" stands twice"},
                           {{"x", "B", 0, 1}, 6, 1, ""},
                           {{"x", "C", 0, 1}, 0, 0, "no section \"C\" (the file has \"A\", \"B\")"},
                       });
  // With no header in the file there is nothing to list, so the message takes its other form.
  expect_cases("x = 1\n", {{{"x", "A", 0, 1}, 0, 0, "no section \"A\" (the file has no sections)"}});
}

TEST(KeyScan, LinesBelowTheKeyCountFromTheLineStart) {
  // The second line has a number in quotes before the visible ones and one in a comment after
  // them; the third is a repeat, and there is no fourth.
  constexpr std::string_view kBelow = "x\n 'q 1' 2 3 ! 4\n 5*1.0\n";
  expect_cases(kBelow, {
                           {{"x", "", 1, 1}, 2, 2, ""},
                           {{"x", "", 1, 2}, 2, 3, ""},
                           {{"x", "", 1, 3}, 0, 0, "has 2 numbers, so no item 3"},
                           {{"x", "", 2, 2}, 0, 0, "line 3 is in the repeat \"5*1.0\""},
                           {{"x", "", 3, 1}, 0, 0, "line 1 would be line 4, past the end of the file at line 3"},
                       });
}

TEST(KeyScan, AnEmptyFileHasNoKey) {
  // feed() passes no line at all for empty text, so finish() must answer an address without
  // take_line ever having been called.
  const std::vector<KeyedResult> results = resolve("", {{"x", "", 0, 1}});
  ASSERT_EQ(results.size(), 1u);
  // Compares the whole text, unlike the tables: with no names in the scope, no suggestion may
  // follow.
  EXPECT_EQ(std::get<KeyedProblem>(results[0]).text, "no key \"x\"");
}

// The kind alone chooses how the section is written before the key; the section's and key's own
// spelling is taken from the address.
TEST(KeyScan, LabelsShowTheScopeAsTheFileWritesIt) {
  EXPECT_EQ(keyed_label({"TBASE", "", 0, 1}, SectionKind::kWholeFile), "TBASE");
  EXPECT_EQ(keyed_label({"start_year", "time_control", 0, 1}, SectionKind::kAmpersandGroup),
            "&time_control start_year");
  EXPECT_EQ(keyed_label({"x", "nml", 0, 1}, SectionKind::kDollarGroup), "$nml x");
  EXPECT_EQ(keyed_label({"Units", "OPTIONS", 0, 1}, SectionKind::kBracket), "[OPTIONS] Units");
  EXPECT_EQ(keyed_label({"k33", "GRIDDATA", 0, 1}, SectionKind::kBlock), "BEGIN GRIDDATA k33");
  // The same key is asked for with and without its section. Both resolve, but the second must
  // report the whole file, though the key does stand in a group: the kind tells what the row
  // named, not where the key was found.
  const std::vector<KeyedResult> results =
      resolve(kNamelist, {{"start_year", "time_control", 0, 1}, {"start_year", "", 0, 1}});
  EXPECT_EQ(std::get<KeyedPlace>(results[0]).section_kind, SectionKind::kAmpersandGroup);
  EXPECT_EQ(std::get<KeyedPlace>(results[1]).section_kind, SectionKind::kWholeFile);
}

}  // namespace
}  // namespace kelvane
