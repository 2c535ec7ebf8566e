// The "db connect" command: settles the database path, builds the connection
// string, opens the connection and then the table shown first.
#include "db_connect.h"

#include "bare_table_name.h"
#include "connection_string.h"
#include "table_listing.h"

namespace kelvane {
namespace {

void open_connection(std::string& db_name, std::string_view database_box_text, std::string& con_string,
                     Connection& access_con) {
  // "?" means no path chosen yet; once one is taken it stays, even when the
  // open below fails.
  if (db_name == "?") db_name = std::string(database_box_text);
  con_string = build_connection_string(db_name);
  access_con.Close();
  access_con.set_connection_string(con_string);
  access_con.Open();
}

}  // namespace

void db_connect(std::string& db_name, std::string_view database_box_text,
                std::string& con_string, Connection& access_con, Table& table1) {
  open_connection(db_name, database_box_text, con_string, access_con);
  table1.Open();
}

void db_connect_without_rows(std::string& db_name, std::string_view database_box_text, std::string& con_string,
                             Connection& access_con, const std::string& table_name) {
  open_connection(db_name, database_box_text, con_string, access_con);
  // A plain table the database lists under that very name is there; any
  // other name is asked of the table itself, which says what is wrong with
  // it. Asking loads an Access table whole, which the run then loads again.
  const std::string bare = bare_table_name(table_name);
  for (const TableListing& listed : access_con.provider().table_list())
    if (listed.name == bare && listed.note.empty()) return;
  (void)access_con.provider().select("select * from " + quoted_table_name(table_name) + " limit 0", {});
}

}  // namespace kelvane
