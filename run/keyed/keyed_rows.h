// Keyed rows as a step of the run: each key found in the file as the run
// first reads it (the template's file under --from; in place the file
// itself, or its pristine copy for a computed row), so that from then on a
// keyed row is the ordinary row of the line and item it resolved to. A key
// that does not resolve fails its row in the check, which lists it.
#pragma once

#include <string>
#include <vector>

#include "file_system.h"
#include "run_record.h"
#include "run_rows.h"

namespace kelvane {

struct KeyedSettings {
  // --from: the template folder as given; empty for a run in place.
  std::string template_folder;
  FileSystem* files = nullptr;  // the run's, where the files are read
};

// Resolves the keyed rows of every file: one read of each file they name,
// all of a file's keys found in it; the rows of such a file then ordered by
// line and item, those that do not resolve first (at line 0, item 0).
void resolve_keyed_rows(std::vector<FileRows>& files, const KeyedSettings& settings);
void resolve_keyed_rows(FileRows& file, const KeyedSettings& settings);

// Whether the row has a key that did not resolve: it has no line to plan.
bool unresolved_key(const ChangeRow& row);

// Fails each row of `record` whose key did not resolve, with why.
void mark_keyed_problems(const FileRows& file, FileRecord& record);

}  // namespace kelvane
