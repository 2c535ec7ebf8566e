// The check's first step for computed rows. A row with op mul or add, or
// with a param, computes its text before any file is changed: from the
// number its item holds in the pristine file (under --from the template's
// file; in place the file's pristine copy, or the file itself where it has
// none yet, of which the run then makes that copy), and from a value given
// by name. No run replaces the pristine copy, so whatever ran between, the
// same table writes the same file: nothing compounds.
#pragma once

#include <string>
#include <vector>

#include "file_system.h"
#include "parameter_values.h"
#include "run_rows.h"

namespace kelvane {

struct ComputedSettings {
  ParameterValues* values = nullptr;  // the values by name; none given where null
  // --from: the template folder as given, whose files are pristine; empty
  // for a run in place.
  std::string template_folder;
  bool keep_columns = false;
  FileSystem* files = nullptr;  // the run's, where the pristine and present files are read
};

// Whether the row computes its text: op mul or add (in any case), or a param.
bool is_computed_row(const ChangeRow& row);
bool has_computed_rows(const std::vector<FileRows>& files);

// Checks op, param and format of every row and works out the text of every
// computed row: its cntnt then holds the text, and row.computed() what the
// report shows. A row that cannot be computed, or whose columns are wrong,
// gets its problem in row.computed().problem, for the check to report with
// the row; its cntnt then leaves its item as it is.
void resolve_computed_rows(std::vector<FileRows>& files, const ComputedSettings& settings);

}  // namespace kelvane
