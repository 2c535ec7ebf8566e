// One column of a dataset's current row, read as text or as a 32-bit integer
// with NULL read as "" or 0.
#pragma once

#include <cstdint>
#include <string>

#include "value.h"

namespace kelvane {

// AsString and AsInteger are spelt as the window's handlers call them (see
// dataset.h).
class Field {
 public:
  Field(std::string column, Value value) : column_(std::move(column)), value_(std::move(value)) {}

  // NULL reads as "".
  std::string AsString() const;
  // NULL reads as 0; a value that is not a whole number within 32 bits
  // throws ConversionError naming the column and the value.
  std::int32_t AsInteger() const;

 private:
  std::string column_;
  Value value_;
};

}  // namespace kelvane
