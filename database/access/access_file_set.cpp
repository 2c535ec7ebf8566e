// Following links: each step looks for the back end where the link says,
// then beside the file that holds the link; a chain of links ends at a local
// table within kMostSteps steps, or is an error.
#include "access_file_set.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "database_errors.h"
#include "name_compare.h"

namespace kelvane {
namespace {

// Finds a table by name in the front end and, when the name is a link, follows it from file to
// file to a local table. follow takes one link at a time, and back_end opens the file it leads to
// or reuses the one already open under the same full path. The set owns the opened files, so the
// file pointer in a LocatedTable holds only while the set lives.
constexpr int kMostSteps = 8;

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ascii_lower(c);
  return result;
}

std::string step_text(const AccessLink& link, const std::string& read_from) {
  return link.name + ": a link to \"" + link.foreign_name + "\" in " + link.database + ", read from " + read_from;
}

std::string places_text(const std::vector<std::string>& places) {
  std::string text;
  for (std::size_t i = 0; i < places.size(); ++i) text += (i == 0 ? "" : i + 1 == places.size() ? " and " : ", ") + places[i];
  return text;
}

[[noreturn]] void odbc_link(const AccessFile& holder, const AccessLink& link) {
  throw LinkError("table \"" + link.name + "\" in \"" + holder.path() + "\" is an ODBC link to \"" +
                  link.foreign_name + "\" through " + odbc_source(link.connect) + " (" + without_secrets(link.connect) +
                  "); Kelvane reads Access, SQLite, CSV and spreadsheet files, not ODBC sources: export the table "
                  "into one of them");
}

[[noreturn]] void found_nowhere(const AccessFile& holder, const AccessLink& link,
                                const std::vector<std::string>& places) {
  throw LinkError("table \"" + link.name + "\" in \"" + holder.path() + "\" is a link to \"" + link.foreign_name +
                  "\" in " + link.database + ", and that file is found nowhere: looked for it at " +
                  places_text(places) + "; copy the back end beside \"" + holder.path() + "\"");
}

}  // namespace

AccessFileSet::AccessFileSet(FileSystem& files, std::string front_path, const DatabaseHead& head)
    : files_(files), front_(std::make_unique<AccessFile>(files, std::move(front_path), head)) {}

// As std::filesystem::weakly_canonical does, through the seam: the longest
// leading part that exists resolved, the rest appended as it is.
std::string AccessFileSet::full_name(const std::string& path) {
  const std::optional<std::filesystem::path> absolute = full_path(files_, path);
  if (!absolute) return path;
  std::filesystem::path existing = *absolute;
  std::filesystem::path rest;
  // Climbs one folder at a time: when only /data exists, /data/old/store.mdb fails, then
  // /data/old, and /data resolves with old/store.mdb appended. At the root there is no parent left
  // to try, so the absolute path is returned; without that check the loop would not end.
  for (;;) {
    std::filesystem::path resolved;
    if (files_.resolve(existing, resolved) == 0) return (resolved / rest).lexically_normal().string();
    if (!existing.has_relative_path()) return absolute->string();
    rest = rest.empty() ? existing.filename() : existing.filename() / rest;
    existing = existing.parent_path();
  }
}

std::optional<LocatedTable> AccessFileSet::locate(std::string_view name) {
  if (const MdbTableRef* table = front_->find_table(name)) return LocatedTable{front_.get(), *table, ""};
  if (const AccessLink* link = front_->find_link(name)) return follow(*front_, *link);
  return std::nullopt;
}

AccessFile& AccessFileSet::back_end(const std::string& path) {
  const std::string key = full_name(path);
  // A link can lead back into the front end, which is then used as it stands open, not opened a
  // second time.
  if (key == full_name(front_->path())) return *front_;
  // Makes an empty entry before the file is opened. If opening throws, the entry stays empty and
  // the next call for this path tries again.
  auto& file = back_ends_[key];
  if (!file) file = std::make_unique<AccessFile>(files_, path);
  return *file;
}

AccessFile& AccessFileSet::opened_back_end(const std::string& path, const std::string& origin) {
  try {
    return back_end(path);
  } catch (const DatabaseError& error) {
    throw LinkError(origin + ": " + error.what());
  }
}

LocatedTable AccessFileSet::follow(const AccessFile& first_holder, const AccessLink& first_link) {
  std::set<std::pair<std::string, std::string>> seen{{full_name(first_holder.path()), lower(first_link.name)}};
  const AccessFile* holder = &first_holder;
  const AccessLink* link = &first_link;
  std::string origin;
  for (int step = 1;; ++step) {
    if (link->odbc) odbc_link(*holder, *link);
    const std::vector<std::string> places = back_end_places(link->database, holder->path());
    const auto found = std::find_if(places.begin(), places.end(), [this](const std::string& place) {
      // The first place whose status can be read is taken. If that file then fails to open, the
      // later places are not tried.
      struct stat status {};
      return files_.status(place, status) == 0;
    });
    if (found == places.end()) found_nowhere(*holder, *link, places);
    // Added before the file is opened, so that a failure to open it names this step too.
    origin += (origin.empty() ? "" : "; ") + step_text(*link, *found);
    AccessFile& back = opened_back_end(*found, origin);
    if (const MdbTableRef* table = back.find_table(link->foreign_name)) return {&back, *table, origin};
    const AccessLink* next = back.find_link(link->foreign_name);
    if (!next) {
      throw LinkError(origin + ": table \"" + link->foreign_name + "\" not found in \"" + back.path() +
                      "\"; its tables are " + quoted_listing(back.table_list()));
    }
    // A link met twice means a loop. If "plan" in front.mdb leads to "store" in back.mdb and that
    // leads back to "plan", the second step fails here, since the first link was in seen from the
    // start. The lower case matches find_link, which ignores case.
    if (!seen.insert({full_name(back.path()), lower(next->name)}).second) {
      throw LinkError(origin + ": the links lead back to \"" + next->name + "\" in \"" + back.path() +
                      "\", in a loop");
    }
    // Reached only when the table just found is itself a link: eight links that end at a local
    // table are accepted, a ninth is not followed.
    if (step == kMostSteps) {
      throw LinkError(origin + ": more than " + std::to_string(kMostSteps) + " links in a row");
    }
    holder = &back;
    link = next;
  }
}

}  // namespace kelvane
