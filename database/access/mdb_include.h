// libmdb's header, made usable from C++: it includes glib inside its
// extern "C" block, and glib pulls in C++ headers when compiled as C++, so
// glib must come first.
#pragma once

#include <glib.h>
#include <mdbtools.h>
