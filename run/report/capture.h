// The capture: the items a run names, as they stand before it changes
// anything, written as a change table (fname,line,item,cntnt) that puts
// them back when it is applied after the run. Calibration users keep it as
// the model's baseline in the table's own form.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "file_system.h"
#include "run_record.h"

namespace kelvane {

inline constexpr std::string_view kCaptureHeader = "fname,line,item,cntnt";

// An item the capture cannot hold exactly: it is longer than the plan keeps.
class CaptureError : public RowError {
 public:
  using RowError::RowError;
};

// The header and, for every row whose item the file has, in run order, its
// file, line and item and the item's text before the run; a row whose item
// is not there has no line. CSV by RFC 4180 (UTF-8, CR LF, a field quoted only where it holds a
// comma, a quote, CR or LF), every text exactly as the file holds it, since
// the capture is read back as a table. Throws CaptureError for a row whose
// item is longer than the plan keeps, before anything is written.
std::string capture_csv(const RunRecord& record);

// The warning for each captured row whose bytes the capture cannot give
// back (see capture_gaps.h), one line each: "warning: --capture cannot give
// back crop.par line 3 item 1: <why>".
std::vector<std::string> capture_gap_warnings(const RunRecord& record);

// Writes the capture to `path` ("-": `standard_output`), replacing a file
// there in one rename once it is complete and flushed, as the change report
// is written. Throws CaptureError or FileIoError naming the file.
void write_capture(const RunRecord& record, const std::string& path, std::ostream& standard_output,
                   FileSystem& files);

}  // namespace kelvane
