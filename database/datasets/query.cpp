// Building the statement text from the query's lines and opening it.
#include "query.h"

namespace kelvane {

void Query::set_sql_lines(std::vector<std::string> lines) {
  Close();
  sql_lines_ = std::move(lines);
}

std::string Query::sql_text() const {
  std::string text;
  for (const std::string& line : sql_lines_) text.append(line).append("\r\n");
  return text;
}

// A failed open leaves the dataset closed, not showing older rows.
void Query::Open() {
  Close();
  set_rows(connection_.provider().select(sql_text(), parameters_));
}

}  // namespace kelvane
