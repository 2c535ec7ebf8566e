// A dataset filled by one SELECT: its SQL lines as the window sets them, and
// text values bound to the statement's parameters.
#pragma once

#include <string>
#include <vector>

#include "connection.h"
#include "dataset.h"

namespace kelvane {

class Query : public DataSet {
 public:
  explicit Query(Connection& connection) : connection_(connection) {}

  // Changing the lines closes the query.
  void set_sql_lines(std::vector<std::string> lines);
  // What the provider gets: every line followed by CR LF.
  std::string sql_text() const;
  // Text values bound to the statement's parameters, in order.
  void set_parameters(std::vector<std::string> values) { parameters_ = std::move(values); }

  void Open();
  // Opens on rows read elsewhere, as if the query had returned them: the run
  // reads the table once and shows each file's share.
  void open_rows(RowSet rows) { set_rows(std::move(rows)); }

 private:
  Connection& connection_;
  std::vector<std::string> sql_lines_;
  std::vector<std::string> parameters_;
};

}  // namespace kelvane
