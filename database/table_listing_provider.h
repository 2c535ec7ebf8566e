// Wraps a provider so that a table it does not find is reported together
// with the tables it has.
#pragma once

#include <memory>

#include "provider.h"

namespace kelvane {

std::unique_ptr<Provider> with_table_list(std::unique_ptr<Provider> provider);

}  // namespace kelvane
