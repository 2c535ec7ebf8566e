// The forms observations are written in: a CSV table, the results file an
// analysis driver of DAKOTA returns, and the PEST instruction file that
// reads the CSV table by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "observation_read.h"
#include "observation_table.h"

namespace kelvane {

// The CSV form of a .tsv file has a tab between its fields, as a .tsv
// change table has.
enum class ObserveFormat { kCsv, kTsv, kDakota };

// The form asked for by --observe-format, else told by the file's suffix
// (.csv, .tsv; "-" is CSV); nothing where neither tells.
std::optional<ObserveFormat> observe_format_of(std::string_view asked, std::string_view path);

// CSV by RFC 4180 (UTF-8, CR LF, a field quoted only where it must be):
// name,value,fname,line,item, one row per observation in table order, the
// value as the file holds it; with `run_id`, a first column run. `format`
// is kCsv or kTsv.
std::string observations_csv(const std::vector<Observation>& observations, const ObservedValues& values,
                             const std::optional<std::string>& run_id, ObserveFormat format = ObserveFormat::kCsv);

// "value name" a line in table order, D exponents written E.
std::string observations_dakota(const std::vector<Observation>& observations, const ObservedValues& values);

// A PEST instruction file for the CSV above: "pif" and its marker, a line
// for the header, then one instruction a line that finds the observation's
// row by its leading fields and reads the value up to the next comma (in a
// .tsv file, the next blank). For the DAKOTA form, each line's first
// field.
std::string observation_instructions(const std::vector<Observation>& observations,
                                     const std::optional<std::string>& run_id,
                                     ObserveFormat format = ObserveFormat::kCsv);

}  // namespace kelvane
