// The change report: RFC 4180 fields, every row with its outcome, and a file
// that appears whole or not at all.
#include "change_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

// Only a comma, a quote, CR or LF brings quotes. The semicolon, the apostrophe and bytes above 127
// must come through bare, and an empty text stays an empty field, not a pair of quotes.
TEST(ChangeReport, FieldsQuotedAsRfc4180Asks) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"9.5", "9.5"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"lf\nonly", "\"lf\nonly\""},
      {"o'brien; x", "o'brien; x"},
      {"\xCF\x80\xE2\x89\x88", "\xCF\x80\xE2\x89\x88"},  // UTF-8 as it is
  };
  for (const auto& c : cases) EXPECT_EQ(csv_field(c.text), c.field) << c.text;
}

// Two files: one whose name needs quoting, with an applied, a failed and an unreached row, and one
// that could not be read at all, whose row still has to appear in the report.
RunRecord sample_record() {
  return {{"crop,1.par", {}, {{2, 1, "8.0", "9.5", RowStatus::kApplied, {}},
                              {3, 4, "", "say \"x\"", RowStatus::kFailed, "line 3 has no item 4"},
                              {4, 1, "", "1", RowStatus::kNotReached, {}}}},
          {"soil.par", "cannot be read: No such file or directory", {{0, 2, "", "a\nb", RowStatus::kFailed,
                                                                      "cannot be read: No such file or directory"}}}};
}

// A failed row shows its problem text in the outcome column instead of a status word. The LF
// inside the last record's quoted field stays a lone LF, while each record ends in CR LF.
const std::string kSampleCsv =
    "fname,line,item,old,new,outcome\r\n"
    "\"crop,1.par\",2,1,8.0,9.5,applied\r\n"
    "\"crop,1.par\",3,4,,\"say \"\"x\"\"\",line 3 has no item 4\r\n"
    "\"crop,1.par\",4,1,,1,not reached\r\n"
    "soil.par,0,2,,\"a\nb\",cannot be read: No such file or directory\r\n";

TEST(ChangeReport, EveryRowWithItsOutcome) {
  std::ostringstream out;
  write_report_csv(out, sample_record());
  EXPECT_EQ(out.str(), kSampleCsv);
  std::ostringstream empty;
  write_report_csv(empty, {});
  EXPECT_EQ(empty.str(), "fname,line,item,old,new,outcome\r\n");
}

TEST(ChangeReport, FileReplacedWholeOrStandardOutput) {
  testing::ScratchDir dir;
  // The older file is there so that appending to it, or leaving part of it, would fail the
  // comparison.
  const std::string path = dir.write("report.csv", "an older report");
  std::ostringstream standard_output;
  write_change_report(sample_record(), path, standard_output);
  EXPECT_EQ(testing::read_bytes(path), kSampleCsv);
  EXPECT_TRUE(standard_output.str().empty());
  // No file named "new" plus the report's name may stay beside the finished report.
  EXPECT_FALSE(std::filesystem::exists(dir.file("newreport.csv")));

  write_change_report(sample_record(), "-", standard_output);
  EXPECT_EQ(standard_output.str(), kSampleCsv);

  // A folder that does not exist: an error naming the report, nothing left behind.
  EXPECT_THROW(write_change_report(sample_record(), dir.file("no/report.csv"), standard_output),
               std::runtime_error);
}

}  // namespace
}  // namespace kelvane
