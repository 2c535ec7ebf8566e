// The two kinds of database failure: the database or a statement
// (DatabaseError), and a value that is not the type asked for
// (ConversionError).
#pragma once

#include <stdexcept>
#include <string>

namespace kelvane {

// The database cannot be opened or read, or a statement is refused or fails.
// The message names the file, the table or the column concerned.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value cannot be read as the type asked for; the message names the value
// (and the column, where there is one).
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kelvane
