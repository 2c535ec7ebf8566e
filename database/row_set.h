// A whole result as the provider hands it to a dataset: the column names and
// the rows, each row one value per column.
#pragma once

#include <string>
#include <vector>

#include "value.h"

namespace kelvane {

struct RowSet {
  std::vector<std::string> columns;
  std::vector<std::vector<Value>> rows;
};

}  // namespace kelvane
