// A change row that names its value by key (and section) rather than by its
// line: the columns as the table gave them, and what finding the key in the
// file made of them. Shared, never changed once made, so that a row and its
// record hold one copy and an ordinary row pays a null pointer only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kelvane {

struct KeyedRow {
  std::string key;      // blanks around it dropped; never empty
  std::string section;  // blanks around it dropped; empty for the whole file
  // line and item as the table gave them: what --capture writes back.
  std::int32_t line = 0;
  std::int32_t item = 0;
  // How messages name the row's key: "TBASE", "&time_control start_year",
  // "[JUNCTIONS] J1", "BEGIN GRIDDATA k33".
  std::string shown;
  // Why the key does not resolve (without the file's name); empty where it
  // does, and then the row's line and item are the ordinary ones it names.
  std::string problem;
};

using KeyedPart = std::shared_ptr<const KeyedRow>;

}  // namespace kelvane
