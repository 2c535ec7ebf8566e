// The window's side of the error report: the modal error box, and the
// application's title it is captioned with. The text and the wrapper that
// catches every error are the plain-text report's, below the window.
#pragma once

#include <string>

#include "plain_error_report.h"

namespace kelvane {

// The application's title: the executable's file name without its folder and
// without what follows its first ".", the first character kept as it is and
// every other in lower case.
std::string application_title(const std::string& executable_path);

// The path the program was started under: `kelvane` passes its own to the
// window program it starts, so the window's dialogs carry the command's
// name, not the window program's. Needs the application object.
std::string started_as();

// The sink a window uses: a modal error box with an OK button, captioned with
// the application's title.
void show_error_box(const std::string& text);

}  // namespace kelvane
