// The observations of a change table: each row's `name` (the column in any
// case) and the place it reads, fname, line and item, as a change row
// addresses its item, or by key (and section) where the table has a key
// column and the row a key, line and item then counted from the key. The columns a change needs besides (cntnt, op, param,
// format, expect) may be absent and are never read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "provider.h"

namespace kelvane {

struct Observation {
  std::string name;
  std::string fname;
  std::int32_t line = 0;
  std::int32_t item = 0;
  std::size_t table_row = 0;  // from 1, for messages
  std::string key;      // blanks around it dropped; empty: an ordinary row
  std::string section;  // for a key: the part of the file it stands in; empty: the whole file
};

struct ObservationTable {
  std::vector<Observation> observations;  // in the table's order
  // A row that names no observation or one named before, or whose line or
  // item is no whole number, one a line; such a row is not read.
  std::vector<std::string> problems;
};

// Reads every row of `table_name` (with a run column: those of `run_id` and
// those every run shares, as a change run takes them). Throws DatabaseError
// for a table without the columns, RunSelectionError as a change run does.
ObservationTable read_observations(Provider& provider, const std::string& table_name,
                                   const std::optional<std::string>& run_id);

// "observation \"q_out\" (flow.csv line 3)", "observation \"dt\" (run.nml
// key \"dt\")": how every problem begins.
std::string observation_label(const Observation& observation);

}  // namespace kelvane
