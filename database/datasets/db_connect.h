// The "db connect" command: settles the database path, builds the connection
// string and opens the connection and the table shown first.
#pragma once

#include <string>
#include <string_view>

#include "connection.h"
#include "table.h"

namespace kelvane {

// `db_name` "?" means none chosen yet: it then takes `database_box_text`.
// Throws what the connection or the table throws; a failed table open leaves
// the connection open.
void db_connect(std::string& db_name, std::string_view database_box_text,
                std::string& con_string, Connection& access_con, Table& table1);

// The same without a window, where no grid shows the table: `table_name` is
// checked to be there, with the same error where it is not, and none of its
// rows is read, since a run reads the rows it applies itself (a run of a
// table of many runs would read the whole table twice).
void db_connect_without_rows(std::string& db_name, std::string_view database_box_text, std::string& con_string,
                             Connection& access_con, const std::string& table_name);

}  // namespace kelvane
