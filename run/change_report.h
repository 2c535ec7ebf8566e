// The change report: every row of a run as CSV (RFC 4180, UTF-8), with the
// old and new text and what became of it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "run_record.h"

namespace kelvane {

// The header line's fields, in order.
inline constexpr std::string_view kReportHeader = "fname,line,item,old,new,outcome";

// One field: quoted, with quotes doubled, when it holds a comma, a quote,
// CR or LF; as it is otherwise.
std::string csv_field(std::string_view text);

// The header and one record per row, each ended by CR LF.
void write_report_csv(std::ostream& out, const RunRecord& record);

// Writes the report to `path`, or to `standard_output` for "-". A file is
// replaced in one rename once it is complete and flushed to disk, so that a
// reader never sees half a report. Throws FileIoError naming the file.
void write_change_report(const RunRecord& record, const std::string& path,
                         std::ostream& standard_output);

}  // namespace kelvane
