// The warnings' default place: stderr, as every line of the run without a
// window, and where the window's user who started it from a terminal sees it.
#include "run_observer.h"

#include <iostream>

namespace kelvane {

void RunObserver::warned(const std::string& text) { std::cerr << "kelvane: " << text << std::endl; }

}  // namespace kelvane
