// The change report: every row of a run as CSV (RFC 4180, UTF-8), with the
// old and new text and what became of it.
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "file_system.h"
#include "output_path_error.h"
#include "run_record.h"

namespace kelvane {

// What messages call the files the run writes besides the parameter files.
inline const std::string kOutputReport = "change report";
inline const std::string kOutputCapture = "capture";
inline const std::string kOutputManifest = "manifest";

// Throws ReportPathError for the change report, OutputPathError for another.
[[noreturn]] void refuse_output_path(const std::string& what, const std::string& path, const std::string& reason);

// The header line's fields, in order; a run with computed rows adds "base".
inline constexpr std::string_view kReportHeader = "fname,line,item,old,new,outcome";

// One field: quoted, with quotes doubled, when it holds a comma, a quote,
// CR or LF; as it is otherwise. A field that begins with = + - @, TAB or CR
// and is not a number gets a ' in front, so that a spreadsheet shows it as
// text rather than run it as a formula.
std::string csv_field(std::string_view text);

// The same without the spreadsheet guard, for files whose texts must come
// back exactly as they were (the capture).
std::string rfc4180_field(std::string_view text);

// "-2", "+1.5", "3e-4", "1.5D-03", ".5": a decimal number as the report may
// hold one.
bool is_plain_number(std::string_view text);

// The header and one record per row, each ended by CR LF.
void write_report_csv(std::ostream& out, const RunRecord& record);

// Throws OutputPathError naming the file as `what` (ReportPathError for the
// change report) when something is at `path` that is not a regular file
// (after links: /dev/stdout, /dev/null, a folder, a FIFO): such a thing is
// refused, never replaced. "-" and a path where nothing is pass.
void check_output_target(const std::string& what, const std::string& path, FileSystem& files);
inline void check_report_target(const std::string& path, FileSystem& files) {
  check_output_target(kOutputReport, path, files);
}

// Writes the report to `path`, or to `standard_output` for "-". A file is
// replaced through the durable replace once it is complete and flushed to
// disk, so that a reader never sees half a report; the path is checked as
// check_report_target does first. Throws FileIoError naming the file.
void write_change_report(const RunRecord& record, const std::string& path,
                         std::ostream& standard_output, FileSystem& files);

}  // namespace kelvane
