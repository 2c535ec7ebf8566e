// An .xls change table through the whole program: the cells a spreadsheet
// program writes reach the parameter file as the sheet shows them, and
// those a change table cannot take fail the run naming the cell, the file
// left as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "file_bytes.h"
#include "process_test_kit.h"
#include "scratch_dir.h"
#include "testing/xls_maker.h"

namespace {

using namespace kelvane::testing;

TEST(XlsCellsThroughTheRun, ResultsAreWrittenAsShownAndTruthsAndErrorsRefused) {
  const struct {
    const char* what;
    std::function<void(XlsSheet&)> cntnt;  // the cell D2
    int exit_status;
    std::string after;  // p.par
    std::string named;  // in the error, when refused
  } cases[] = {
      {"formula =0.1+0.2", [](XlsSheet& s) { s.formula_number(1, 3, 0.1 + 0.2); }, 0, "RUE 0.3 7\n", ""},
      {"TRUE", [](XlsSheet& s) { s.boolean(1, 3, true); }, 1, "RUE 1.25 7\n", "plan!D2"},
      {"#DIV/0!", [](XlsSheet& s) { s.error(1, 3, 0x07); }, 1, "RUE 1.25 7\n", "plan!D2"},
      {"formula giving TRUE", [](XlsSheet& s) { s.formula_truth(1, 3, true); }, 1, "RUE 1.25 7\n", "plan!D2"},
      {"formula giving #N/A", [](XlsSheet& s) { s.formula_error(1, 3, 0x2A); }, 1, "RUE 1.25 7\n", "plan!D2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    write_bytes(dir.path() / "p.par", "RUE 1.25 7\n");
    XlsBook book;
    XlsSheet& sheet = book.sheet("plan");
    sheet.text(0, 0, "fname").text(0, 1, "line").text(0, 2, "item").text(0, 3, "cntnt");
    sheet.text(1, 0, "p.par").numbers(1, 1, {1, 1});
    c.cntnt(sheet);
    write_bytes(dir.path() / "plan.xls", compound_file(book.stream()));
    ProcessSetup setup;
    setup.folder = dir.path();
    setup.arguments = {"DB=plan.xls", "CL=plan", "T=0", "GO"};
    const ProcessOutcome outcome = run_to_end(KELVANE_EXECUTABLE, setup);
    EXPECT_EQ(outcome.exit_status, c.exit_status) << outcome.err;
    EXPECT_EQ(read_bytes(dir.path() / "p.par"), c.after);
    if (!c.named.empty()) {
      EXPECT_NE(outcome.err.find(c.named), std::string::npos) << outcome.err;
      EXPECT_NE(outcome.err.find("plan.xls"), std::string::npos) << outcome.err;
    }
  }
}

}  // namespace
