// The window's side of the error report: the modal error box, captioned
// with the window's title. The text and the wrapper that catches every
// error are the plain-text report's, below the window.
#pragma once

#include <QString>
#include <string>

#include "plain_error_report.h"

class QWidget;

namespace kelvane {

// The caption of a box over `over`: its window's title, so that the box and
// the window it belongs to are named alike; the main window's title where
// the box stands over no window.
QString dialog_title(const QWidget* over);

// The window a box stands over: the active one, else the main window; none
// before the main window exists.
QWidget* dialog_parent();

// The sink a window uses: a modal error box with an OK button over the
// window, captioned as dialog_title says.
void show_error_box(const std::string& text);

}  // namespace kelvane
