// The kinds of failure, under one base: an option, the database or a table,
// a row or the check before changing, a file, a stop. Each layer throws one
// of these (or a class of its own under one), so that a caller catches the
// kind it can handle and lets the rest go by. Each kind carries what it
// names as fields as well as in its message, which stays as its thrower
// wrote it: the messages are what the user reads.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

namespace kelvane {

// Every failure of ours is one of the kinds below.
class Error : public std::runtime_error {
 protected:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// An argument the command line cannot take, or a value an option gives that
// cannot be used. `option` as the user wrote it ("T=", "--backup"); empty
// where the message names none.
class OptionError : public Error {
 public:
  explicit OptionError(const std::string& message, std::string option = {})
      : Error(message), option_(std::move(option)) {}

  const std::string& option() const { return option_; }

 private:
  std::string option_;
};

// The database cannot be opened or read, a statement is refused or fails,
// or the table does not fit the run. `database` and `table` where known.
class DatabaseError : public Error {
 public:
  explicit DatabaseError(const std::string& message, std::string database = {}, std::string table = {})
      : Error(message), database_(std::move(database)), table_(std::move(table)) {}

  const std::string& database() const { return database_; }
  const std::string& table() const { return table_; }

 private:
  std::string database_;
  std::string table_;
};

// Where a change row points: the parameter file, its line and item (0 where
// unknown).
struct RowPlace {
  std::filesystem::path file;
  std::int32_t line = 0;
  std::int32_t item = 0;
};

// A change row that cannot be applied, or a value of a row that is not what
// the row needs, or the check before changing that found such rows.
class RowError : public Error {
 public:
  explicit RowError(const std::string& message, RowPlace place = {}) : Error(message), place_(std::move(place)) {}

  const std::filesystem::path& file() const { return place_.file; }
  std::int32_t line() const { return place_.line; }
  std::int32_t item() const { return place_.item; }

 private:
  RowPlace place_;
};

// A file the run reads or writes cannot be, or must not be, as it is: a
// failed call (with the system's error code, 0 for none), a file refused, a
// manifest or a run folder that is not what it should be.
class FileError : public Error {
 public:
  explicit FileError(const std::string& message, std::filesystem::path path = {}, int code = 0)
      : Error(message), path_(std::move(path)), code_(code) {}

  const std::filesystem::path& path() const { return path_; }
  int code() const { return code_; }

 private:
  std::filesystem::path path_;
  int code_;
};

// A stop the user asked for came where the work cannot finish its step.
class StopError : public Error {
 public:
  explicit StopError(const std::string& message) : Error(message) {}
};

// Whether `error` holds an `E`. Asked of an error kept to be rethrown: it is
// looked at, not handled, so the catch of anything else loses nothing.
template <typename E>
bool holds_error(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace kelvane
