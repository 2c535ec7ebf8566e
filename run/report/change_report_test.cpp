// The change report: RFC 4180 fields, every row with its outcome, and a file
// that appears whole or not at all.
#include "change_report.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "fault_injecting_files.h"
#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

// Lists the bare names directly in a folder, without going into subfolders. The tests compare the
// whole set, so a working file that a replace left behind would show up as an extra name.
std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// The guard runs before the quoting, so both can apply to one field: "=1,2" first becomes '=1,2
// and is then quoted for its comma. "-2+3" begins like a number, but is_plain_number stops at the
// second sign with two characters left, so it gets the apostrophe. "12-3" is no number either, yet
// it begins with a digit and the guard never looks at it.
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
      // A lone CR ends a record for many readers, as a LF does.
      {"cr\ronly", "\"cr\ronly\""},
      {"ends in cr\r", "\"ends in cr\r\""},
      {"\r", "\"'\r\""},
      {"o'brien; x", "o'brien; x"},
      {"\xCF\x80\xE2\x89\x88", "\xCF\x80\xE2\x89\x88"},  // UTF-8 as it is
      // What a spreadsheet would run as a formula is shown as text there...
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"=1,2", "\"'=1,2\""},
      {"-", "'-"},
      {"\tx", "'\tx"},
      // ...but numbers, negative ones too, stay exactly as they are.
      {"-2", "-2"},
      {"+1.5", "+1.5"},
      {"-.5", "-.5"},
      {"-3e-4", "-3e-4"},
      {"-1.25E+10", "-1.25E+10"},
      {"-5.0D-01", "-5.0D-01"},
      {"+1.5d3", "+1.5d3"},
      {"12-3", "12-3"},
  };
  for (const auto& c : cases) EXPECT_EQ(csv_field(c.text), c.field) << c.text;
  // The capture's fields, which keep a leading sign or tab as the file had it.
  EXPECT_EQ(rfc4180_field("cr\ronly"), "\"cr\ronly\"");
  // csv_field would put an apostrophe before this leading CR; here the quotes are all that is
  // added.
  EXPECT_EQ(rfc4180_field("\r-1"), "\"\r-1\"");
}

// Each row brings out one case of the writer: a comma in the file name, a quote in a new text, a
// line feed inside a field, and a failure that gives its message as the outcome. No row sets a
// base or a key, so the optional columns stay away. A change here needs the same change in
// kSampleCsv.
RunRecord sample_record() {
  return {{"crop,1.par", {}, {{2, 1, "8.0", "9.5", RowStatus::kApplied, {}},
                              {3, 4, "", "say \"x\"", RowStatus::kFailed, "line 3 has no item 4"},
                              {4, 1, "", "1", RowStatus::kNotReached, {}}}},
          {"soil.par", "cannot be read: No such file or directory", {{0, 2, "", "a\nb", RowStatus::kFailed,
                                                                      "cannot be read: No such file or directory"}}}};
}

// Records end in CR LF, while the line feed inside "a\nb" stays a bare LF between its quotes. The
// file name is repeated, quoted again, on each of its rows.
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
  // With no rows nothing can ask for a base or key column, so the plain header is all that comes
  // out.
  std::ostringstream empty;
  write_report_csv(empty, {});
  EXPECT_EQ(empty.str(), "fname,line,item,old,new,outcome\r\n");
}

TEST(ChangeReport, ARunWithComputedRowsSaysWhereEachValueCameFrom) {
  RunRecord record = sample_record();
  // One row with a base is enough to add the column for the whole run. The rows without one must
  // still end in an empty field, as "not reached," does below, or the records would differ in
  // their number of fields.
  record[0].rows[0].base = "base 8.0 from crop,1.par.bak";
  std::ostringstream out;
  write_report_csv(out, record);
  const std::string text = out.str();
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "fname,line,item,old,new,outcome,base");
  EXPECT_NE(text.find("\"crop,1.par\",2,1,8.0,9.5,applied,\"base 8.0 from crop,1.par.bak\"\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"crop,1.par\",4,1,,1,not reached,\r\n"), std::string::npos);
}

TEST(ChangeReport, FileReplacedWholeOrStandardOutput) {
  testing::ScratchDir dir;
  // An older file is there first, so this goes through a replace and not a first creation.
  const std::string path = dir.write("report.csv", "an older report");
  std::ostringstream standard_output;
  write_change_report(sample_record(), path, standard_output, system_files());
  EXPECT_EQ(testing::read_bytes(path), kSampleCsv);
  EXPECT_TRUE(standard_output.str().empty());
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"report.csv"});

  // The stream is still empty after the write to the file, so it can be compared with the whole
  // report.
  write_change_report(sample_record(), "-", standard_output, system_files());
  EXPECT_EQ(standard_output.str(), kSampleCsv);

  // A folder that does not exist: an error naming the report, nothing left behind.
  EXPECT_THROW(write_change_report(sample_record(), dir.file("no/report.csv"), standard_output, system_files()),
               std::runtime_error);
}

TEST(ChangeReport, FilesBesideTheReportAreNeverTouched) {
  // Once the report was written to "new" + its name, and removed what was there.
  testing::ScratchDir dir;
  // Nothing is at this path yet; the check takes ENOENT as a free place and lets it pass.
  const std::string path = dir.file("r.csv");
  dir.write("newr.csv", "the user's own");
  std::ostringstream standard_output;
  write_change_report(sample_record(), path, standard_output, system_files());
  EXPECT_EQ(testing::read_bytes(path), kSampleCsv);
  EXPECT_EQ(testing::read_bytes(dir.file("newr.csv")), "the user's own");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"newr.csv", "r.csv"}));
}

TEST(ChangeReport, PathWithSomethingThereThatIsNoRegularFileIsRefused) {
  testing::ScratchDir dir;
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_directory(dir.file("folder"));
  // The check follows links, so it sees the device behind this one and refuses it as no regular
  // file, before the test for /dev and /proc is reached.
  std::filesystem::create_symlink("/dev/null", dir.file("null-link"));
  std::filesystem::create_symlink(fifo, dir.file("fifo-link"));
  for (const std::string name : {"fifo", "folder", "null-link", "fifo-link"}) {
    SCOPED_TRACE(name);
    std::ostringstream standard_output;
    try {
      write_change_report(sample_record(), dir.file(name), standard_output, system_files());
      ADD_FAILURE() << "no error";
    } catch (const ReportPathError& error) {
      // The full text is compared because it is put together in two places: the reason in
      // check_output_target, the opening and "nothing was changed" in OutputPathError.
      EXPECT_EQ(std::string(error.what()),
                "change report \"" + dir.file(name) +
                    "\" is there and is not a regular file; the change report replaces only a regular "
                    "file, never a device, a FIFO or a folder (give \"-\" for standard output); nothing "
                    "was changed");
    }
  }
  // A rename onto a link replaces the link itself and not its target, so the link is what has to
  // be looked at.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("null-link")));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  // The system's own: looked at only, never written here.
  for (const std::string path : {"/dev/null", "/dev/stdout", "/dev/stderr"})
    EXPECT_THROW(check_report_target(path, system_files()), ReportPathError) << path;
  // "-" returns before the file system is asked at all.
  for (const std::string& path : {std::string("-"), dir.file("none.csv")})
    EXPECT_NO_THROW(check_report_target(path, system_files())) << path;
}

// The report on the fault-injecting file system, with the power lost at
// each of its operations and just after it returned.
TEST(ChangeReport, PowerLossLeavesTheOlderReportOrTheWholeNewOneAndKeepsAReturnedOne) {
  const std::filesystem::path folder = "/out";
  const std::filesystem::path report = "/out/r.csv";
  // Builds a fresh file system holding the older report, so that no trial starts from what an
  // earlier power cut left.
  const auto before = [&](bool unnamed) {
    testing::FaultInjectingFiles files;
    files.allow_unnamed_files(unnamed);
    files.add_folder(folder);
    files.put_file(report, "older");
    return files;
  };
  for (const bool unnamed : {true, false}) {
    std::size_t count = 0;
    {
      // A run without a cut counts the operations, separately with and without unnamed files,
      // since the two ways need not take the same number.
      testing::FaultInjectingFiles files = before(unnamed);
      std::ostringstream standard_output;
      write_change_report(sample_record(), report.string(), standard_output, files);
      count = files.operations().size();
    }
    // If the count were 5, cuts 1 to 5 would hit the operations and 6 would lie past the last,
    // where the write has returned.
    for (std::size_t cut = 1; cut <= count + 1; ++cut) {
      for (const bool data : {false, true}) {
        for (const bool entry : {false, true}) {
          SCOPED_TRACE(::testing::Message() << (unnamed ? "unnamed" : "named") << ", cut at "
                                            << cut << (data ? ", data kept" : "")
                                            << (entry ? ", entry kept" : ""));
          testing::FaultInjectingFiles files = before(unnamed);
          files.cut_power_at(cut);
          // Stays false when the cut interrupts the write. Only PowerCut is caught, so any other
          // exception fails the test.
          bool returned = false;
          try {
            std::ostringstream standard_output;
            write_change_report(sample_record(), report.string(), standard_output, files);
            returned = true;
          } catch (const testing::PowerCut&) {
          }
          testing::PowerLoss loss{data, {}};
          // Lets the report's new directory entry survive though it was not flushed. Together with
          // `data` this gives four outcomes for each cut, among them the entry kept without its
          // data.
          if (entry) loss.keep_unflushed_entries.insert(report);
          files.restore_power(loss);
          const std::optional<std::string> bytes = files.bytes_of(report);
          ASSERT_TRUE(bytes.has_value());
          EXPECT_TRUE(*bytes == "older" || *bytes == kSampleCsv) << *bytes;
          // A report said to be written stays written.
          if (returned) {
            // This must hold even when everything unflushed is lost, so both the data and the
            // entry have to be flushed before the write returns.
            EXPECT_EQ(*bytes, kSampleCsv);
          }
          // No working file may be left under a name of its own, wherever the cut fell.
          EXPECT_EQ(files.names_in(folder), std::set<std::string>{"r.csv"});
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelvane
