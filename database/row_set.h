// A whole result as the provider hands it to a dataset: the column names and
// the rows, each row one value per column.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "value.h"

namespace kelvane {

struct RowSet {
  std::vector<std::string> columns;
  std::vector<std::vector<Value>> rows;
};

// Takes a result's rows one at a time, as the database steps through them,
// so that a caller with a form of its own need not hold them twice. The
// values are the sink's to move from; they last only for the call.
using RowSink = std::function<void(std::vector<Value>& row)>;

}  // namespace kelvane
