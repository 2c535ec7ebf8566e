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

}  // namespace kelvane
