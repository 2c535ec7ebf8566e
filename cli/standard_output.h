// Standard output as a result of the program: a plan, a report, the usage
// text. A write to it that fails (a full disk, a closed pipe end, a closed
// stream) is a failure of the run, not something to pass over.
#pragma once

namespace kelvane {

// Before anything else: a standard stream the caller closed gets a stand-in
// descriptor, so that no file the run opens can take its number and receive
// what was meant for the stream. Writing to the stand-in of standard output
// fails, as writing to the closed stream would have.
void hold_closed_standard_streams();

// Flushes standard output; throws OutputError with the system's reason when
// anything written to it since the start was lost.
void check_standard_output();

}  // namespace kelvane
