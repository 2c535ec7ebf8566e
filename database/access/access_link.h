// Linked tables of an Access file: where a link's back end is looked for,
// and how a link and an ODBC connection string read in messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// A row of MSysObjects that names a table kept elsewhere.
struct AccessLink {
  std::string name;          // the link's name in the file that holds it
  std::string database;      // a link to an Access file: its path, as Windows wrote it
  std::string foreign_name;  // the table's name there (for ODBC, the remote table)
  std::string connect;       // an ODBC link: the connection string
  bool odbc = false;
};

// Where the back end `stored` by the file at `holder` is looked for, in
// order: as stored with `\` read as `/` (only where that is a path on this
// system), then, for a relative name, in the holder's folder, and then the
// file of the same name in the holder's folder. The holder's folder is
// spelt as the holder's path is ("./store.mdb" for "front.mdb").
std::vector<std::string> back_end_places(const std::string& stored, const std::string& holder);

// The table list's note for a link: "link to store.mdb", "ODBC link".
std::string link_note(const AccessLink& link);

// The connection string with the value of every secret (PWD=, PASSWORD=,
// and any key naming a password, secret or token) shown as ***.
std::string without_secrets(std::string_view connect);

// What an ODBC link reads from: `DSN "Magnapinna"`, `driver "{SQL
// Server}"`, or the masked string where it names neither.
std::string odbc_source(std::string_view connect);

}  // namespace kelvane
