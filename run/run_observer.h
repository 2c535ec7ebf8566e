// What a run tells whoever started it, and the one thing it asks: the rows
// as they are read, the file and row in work, the warnings on the table,
// and whether to stop. The window shows all of it on its grids and its
// band; the run without a window writes lines on stderr.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "row_set.h"
#include "run_rows.h"

namespace kelvane {

class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // The file names of `table` are read, one row each in run order, as the
  // name query lists them; nothing is checked yet.
  virtual void names_read(const std::string& /*table*/, const RowSet& /*names*/) {}
  // The rows of the whole run, read once and (for a run) checked: nothing
  // is changed yet.
  virtual void rows_read(const std::vector<FileRows>& /*files*/) {}
  // The file in work (counted from 1), its backup made, its rows about to go in.
  virtual void file_started(std::size_t /*file_number*/, std::size_t /*file_count*/, const FileRows& /*file*/) {}
  // The row in work, counted from 1; not told where a file's rows go in one rewrite.
  virtual void row_started(std::size_t /*row_number*/, std::size_t /*row_count*/) {}
  virtual void file_finished(const std::string& /*fname*/, std::size_t /*rows_applied*/) {}
  // Asked before every row and every file: true ends the run there, between
  // two rows, where every file is whole.
  virtual bool stop_requested() { return false; }
  // A line about the table that is allowed but rarely meant ("warning: rows
  // naming one item twice", or that it has no rows), said before anything
  // changes. On stderr, after "kelvane: ", unless told otherwise.
  virtual void warned(const std::string& text);
};

}  // namespace kelvane
