// The process's exit status, the same with a window as without one.
#pragma once

namespace kelvane {

enum ExitStatus : int {
  kExitSuccess = 0,    // the last run went through, or none was made
  kExitRunFailed = 1,  // the last connect or run failed, or was stopped
  kExitBadOption = 2,  // a bad option, or nothing to run
};

}  // namespace kelvane
