// Reading the values of a run's observations from the model's output files:
// each file read once, line by line, up to the last line an observation
// names, whatever the number of observations. Nothing is written.
#pragma once

#include <string>
#include <vector>

#include "file_system.h"
#include "observation_table.h"

namespace kelvane {

// What an observation read, in the order of the observations given.
struct ObservedValueAt {
  std::string text;  // the number as the file holds it; empty where a problem was found
  std::int32_t line = 0;  // the line and item it was read at
  std::int32_t item = 0;
};

struct ObservedValues {
  std::vector<ObservedValueAt> values;  // one per observation, in their order
  // Every observation that could not be read, in the order of the files
  // and, in a file, of lines and items: "observation \"q\" (flow.csv line
  // 3): \"*****\" is a Fortran overflow, not a number".
  std::vector<std::string> problems;
};

// Reads every observation's item through `files`, a relative fname taken
// from the current folder; a link is followed, since nothing is written.
// A file that cannot be read is a problem of each of its observations;
// a failure while reading one (an I/O error) throws FileIoError.
ObservedValues read_observed_values(const std::vector<Observation>& observations, FileSystem& files);

}  // namespace kelvane
