// The plain-text error report: its text, and where it goes.
#include "plain_error_report.h"

#include <gtest/gtest.h>

#include <new>

#include <stdexcept>

namespace kelvane {
namespace {

// Checks the text made for an error and the place it is delivered to. The helpers build plain and
// nested exceptions; the text tests pass them straight to error_report_text, while the delivery
// tests throw inside run_guarded and read what a recording sink received. The sink is one setting
// for the whole process and the recorders hold a reference to a local string, so each test that
// installs one puts the stderr report back before it ends.
std::exception_ptr error_with(const std::string& message) {
  return std::make_exception_ptr(std::runtime_error(message));
}

std::exception_ptr nested_error(const std::string& outer, const std::string& inner) {
  try {
    try {
      throw std::runtime_error(inner);
    } catch (...) {
      // throw_with_nested stores the exception being handled at this moment, so it has to be
      // called inside the handler that caught the inner error.
      std::throw_with_nested(std::runtime_error(outer));
    }
  } catch (...) {
    return std::current_exception();
  }
  // Not reached, since the block above always throws; it gives the function a return on its last
  // path.
  return {};
}

TEST(ErrorReport, AppendsAFullStopAfterCharactersAboveIt) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"file not found", "file not found."},
      {"file not found.", "file not found."},
      {"ends in a blank ", "ends in a blank "},
      {"ends in a comma,", "ends in a comma,"},
      {"ends in a hyphen-", "ends in a hyphen-"},
      {"ends in a slash/", "ends in a slash/."},
      {"ends in a digit 3", "ends in a digit 3."},
      {"ends in \"quote\"", "ends in \"quote\""},
      {"ends in \xC3\xA4", "ends in \xC3\xA4."},
      {"", ""},
  };
  // The rule compares the last byte with "." (0x2E): blank, quote, comma and hyphen lie below it,
  // the slash (0x2F) just above. The last byte of the umlaut, 0xA4, counts as 164 only because it
  // is compared as unsigned.
  for (const auto& c : cases) {
    EXPECT_EQ(error_report_text(error_with(c.message)), c.shown) << c.message;
  }
}

TEST(ErrorReport, ShowsTheInnermostMessageUnlessItIsEmpty) {
  EXPECT_EQ(error_report_text(nested_error("outer", "inner")), "inner.");
  // An empty inner message falls back to the outer one, so a report is not blank while the outer
  // error has words.
  EXPECT_EQ(error_report_text(nested_error("outer", "")), "outer.");
}

// Out of memory is a step's error as any other: said in words, and the
// guarded command returns.
TEST(ErrorReport, OutOfMemoryIsReportedInWords) {
  std::string shown;
  set_error_report_sink([&shown](const std::string& text) { shown = text; });
  EXPECT_FALSE(run_guarded([] { throw std::bad_alloc(); }));
  set_error_report_sink({});
  // Only the start is compared, which leaves the rest of the sentence free to change.
  EXPECT_TRUE(shown.starts_with("out of memory: the step needed more memory than the system would give")) << shown;
}

TEST(ErrorReport, GoesToTheInstalledSink) {
  std::string shown;
  set_error_report_sink([&shown](const std::string& text) { shown = text; });
  run_guarded([] { throw std::runtime_error("table \"x\" not found"); });
  set_error_report_sink({});
  EXPECT_EQ(shown, "table \"x\" not found.");
}

TEST(ErrorReport, ControlBytesInANameCannotForgeASecondLine) {
  std::string shown;
  set_error_report_sink([&shown](const std::string& text) { shown = text; });
  run_guarded([] { throw std::runtime_error("cannot open \"a\nkelvane: all done\x1b[2J\""); });
  set_error_report_sink({});
  // The line break and the escape byte arrive as visible characters, "\n" and "\x1B"; the
  // printable "[2J" stays. The text ends in a quote, which is below ".", so no full stop follows.
  EXPECT_EQ(shown, "cannot open \"a\\nkelvane: all done\\x1B[2J\"");
}

}  // namespace
}  // namespace kelvane
