// The two boxes of a run that is asked to end: whether to stop after the
// row in work, and what a stopped run did and left undone.
#pragma once

#include <string>

class QWidget;

// True when the user chose "Stop" over "Go on".
bool ask_to_stop(QWidget* window);

// Shows the stop report until the user confirms it.
void tell_stopped_run(QWidget* window, const std::string& report);
