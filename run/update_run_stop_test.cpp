// Stopping an update run between rows: no row after the stop, no backup of
// a file the run never began, and the partly done file reported as such.
#include "update_run.h"

#include <gtest/gtest.h>

#include "connection_string.h"
#include "file_system.h"

namespace kelvane {
namespace {

// Asks the run to stop once `rows_before_stop` rows are applied.
struct StoppingDriver : RunObserver, FileWork {
  explicit StoppingDriver(std::size_t rows_before_stop) : rows_before_stop_(rows_before_stop) {}

  void apply_change(const std::string& fname, const ChangeRow&) override { applied.push_back(fname); }
  FileSystem& files() override { return system_files(); }
  void file_started(std::size_t, std::size_t, const FileRows& file) override { started.push_back(file.fname); }
  void file_finished(const std::string& fname, std::size_t rows_applied) override {
    finished.emplace_back(fname, rows_applied);
  }
  bool stop_requested() override {
    ++questions;
    return applied.size() >= rows_before_stop_;
  }

  std::vector<std::string> applied;
  std::vector<std::string> started;
  std::vector<std::pair<std::string, std::size_t>> finished;
  int questions = 0;

 private:
  std::size_t rows_before_stop_;
};

// The rows of cdypflan, read as a run reads them.
std::vector<FileRows> cdypflan_rows() {
  Connection access_con{system_files()};
  RunTable table{access_con,
                 [&] {
                   access_con.set_connection_string(
                       build_connection_string(std::string(KELVANE_TEST_DATA) + "/params.mdb"));
                   access_con.Open();
                 },
                 [] { return std::string("cdypflan"); }};
  RunObserver quiet;
  return read_change_table(table, open_table(table), {}, quiet, system_files());
}

TEST(UpdateRunStop, EndsBetweenRowsAndBeginsNoFurtherFile) {
  // cdypflan: para1.txt (3 rows), then sub/para2.txt and para3.txt (1 row each).
  const struct {
    std::size_t rows_before_stop;
    std::size_t files_started;
    std::size_t rows_of_last_file;
  } cases[] = {
      {0, 0, 0},  // stopped before the first file: no backup, nothing begun
      {2, 1, 2},  // inside para1.txt: its third row is not applied
      {3, 1, 3},  // right after para1.txt: the next file is not begun
      {4, 2, 1},
      {99, 3, 1},  // never: the whole table
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows_before_stop);
    StoppingDriver driver(c.rows_before_stop);
    walk_files(cdypflan_rows(), driver, driver);
    EXPECT_EQ(driver.applied.size(), std::min<std::size_t>(c.rows_before_stop, 5));
    EXPECT_EQ(driver.started.size(), c.files_started);
    ASSERT_EQ(driver.finished.size(), c.files_started);
    if (c.files_started > 0) {
      EXPECT_EQ(driver.finished.back().second, c.rows_of_last_file);
    }
    EXPECT_GT(driver.questions, 0);
  }
}

}  // namespace
}  // namespace kelvane
