// What a grid implements to follow a dataset: told when the rows are
// replaced and when the current row moves.
#pragma once

namespace kelvane {

class DataSetListener {
 public:
  virtual ~DataSetListener() = default;
  virtual void rows_changed() = 0;
  virtual void current_row_changed() = 0;
};

}  // namespace kelvane
