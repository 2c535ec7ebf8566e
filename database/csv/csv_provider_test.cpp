// CSV and TSV change tables: hostile files, the queries of a run, messages.
#include "csv_provider.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "connection_string.h"
#include "database_errors.h"
#include "expect_error.h"
#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"
#include "fault_injecting_files.h"
#include "file_system.h"

namespace kelvane {
namespace {

// Goes through Provider::open and a built connection string, not open_csv_provider, so the tests
// also cover how the path survives the string and how the extension picks the provider. The table
// is loaded at connect here, so a bad file throws from this call.
std::unique_ptr<Provider> open_path(const std::string& path) {
  return Provider::open(system_files(), build_connection_string(path));
}

// The four columns of every row of `table`, as text, in file order.
std::vector<std::string> rows_of(Provider& provider, const std::string& table) {
  // The select names its four columns, so the result does not depend on the header's order or on
  // extra columns. NULL is spelled out to tell it from an empty text; a file holding the text
  // "NULL" would look the same, so no case uses one.
  std::vector<std::string> rows;
  for (const auto& row : provider.select("select fname, line, item, cntnt from " + table, {}).rows) {
    std::string text;
    for (std::size_t i = 0; i < row.size(); ++i) {
      text += (i == 0 ? "" : "|") +
              (std::holds_alternative<std::monostate>(row[i]) ? std::string("NULL") : value_text(row[i]));
    }
    rows.push_back(text);
  }
  return rows;
}

// In the last row of the NULL case, `"",-4, +2 ," x "` gives `|-4|2| x `: a quoted empty value is
// empty text, not NULL, and keeps the row; blanks around an unquoted value go, those inside quotes
// stay. The row `,,,` holds nothing but unquoted empty values, so the reader's all_empty_ stays
// true and the record is dropped.
TEST(CsvTable, ReadsHostileButValidFiles) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;
  } cases[] = {
      {"plain LF", "fname,line,item,cntnt\na.par,2,1,9.5\n", {"a.par|2|1|9.5"}},
      {"CR LF and no line break at the end", "fname,line,item,cntnt\r\na.par,2,1,9.5\r\nb.par,3,4,x",
       {"a.par|2|1|9.5", "b.par|3|4|x"}},
      {"byte-order mark, any order and case, other columns",
       "\xEF\xBB\xBFNote,CNTNT,Item,fname,Line\nhi,7,1,a.par,3\n", {"a.par|3|1|7"}},
      {"quotes, embedded delimiters, quotes and line breaks",
       "fname,line,item,cntnt\n\"my \"\"dir\"\"/a,b.par\",1,2,\"1,5\"\n\"two\nlines.par\",\"3\",1,\"\"\n",
       {"my \"dir\"/a,b.par|1|2|1,5", "two\nlines.par|3|1|"}},
      {"empty values are NULL, blank lines and rows of empty values skipped",
       "fname,line,item,cntnt\n\n,,,\na.par,,,\n\r\n\"\",-4, +2 ,\" x \"\n",
       {"a.par|NULL|NULL|NULL", "|-4|2| x "}},
      {"header only", "fname,line,item,cntnt\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir temp;
    auto provider = open_path(temp.write("changes.csv", c.bytes));
    EXPECT_EQ(rows_of(*provider, "changes"), c.rows);
  }
}

// The name "Plan.TSV" selects the tab although it is in capitals, and the table "Plan" is found as
// "plan", since both comparisons ignore case.
TEST(CsvTable, TabSeparatedKeepsCommasInValues) {
  testing::ScratchDir temp;
  auto provider = open_path(temp.write("Plan.TSV", "fname\tline\titem\tcntnt\na,b.par\t1\t2\t1,5\n"));
  EXPECT_EQ(rows_of(*provider, "plan"), std::vector<std::string>{"a,b.par|1|2|1,5"});
}

// A header of `count` columns: the four a change table needs, then c5, c6...
std::string wide_header(std::size_t count, const std::string& last = "") {
  // `last` is appended as it is, so the caller brings its own delimiter. wide_header(1999,
  // ",C1999") makes 2000 columns, exactly the limit, so the count passes and the repeated name,
  // equal to c1999 but for case, is what gets reported.
  std::string header = "fname,line,item,cntnt";
  for (std::size_t i = 5; i <= count; ++i) header += ",c" + std::to_string(i);
  return header + last + "\n";
}

TEST(CsvTable, BadFilesAreNamedWithLineAndColumn) {
  using namespace std::string_literals;
  const std::string header = "fname,line,item,cntnt\n";
  const struct {
    const char* name;
    // A std::string, because some cases hold a NUL byte: those literals carry the `s` suffix,
    // which keeps their full length, where a conversion from a plain literal would end at the
    // first NUL.
    std::string bytes;
    std::string message;  // after the file's path
  } cases[] = {
      {"empty file", "", ": the file is empty; a change table needs the columns fname, line, item and cntnt"},
      {"only a byte-order mark and blank lines", "\xEF\xBB\xBF\r\n\n", ": the file is empty"},
      {"semicolons", "fname;line;item;cntnt\n",
       " line 1: the header line has no column \"fname\", \"line\", \"item\" and \"cntnt\"; a change table needs "
       "the columns fname, line, item and cntnt (in any order); the header line separates its names by \";\": a "
       ".csv file needs \",\" between values, a .tsv file a tab"},
      {"missing columns", "fname,cntnt,remark\n", " line 1: the header line has no column \"line\" and \"item\";"},
      {"one missing column", "Fname,Line,Item,Remark\n", " line 1: the header line has no column \"cntnt\";"},
      {"a typo in the header", "Fname,Line,Item,Content\n",
       " line 1: the header line has no column \"cntnt\" (is \"Content\" meant as \"cntnt\"?);"},
      {"a typo beside a missing column", "fname,line,itme\n",
       " line 1: the header line has no column \"item\" and \"cntnt\" (is \"itme\" meant as \"item\"?);"},
      {"a column twice", "fname,line,item,cntnt,LINE\n", " line 1: column \"LINE\" appears twice"},
      {"a column without a name", "fname,line,,item,cntnt\n", " line 1: a column has no name"},
      {"bad integer after a value with line breaks",
       header + "a.par,1,1,\"x\ny\"\n\nb.par,2,1,z\nc.par,x,1,2\n", " line 6: line \"x\" is not an integer"},
      {"decimal item", header + "a.par,1,1.0,2\n", " line 2: item \"1.0\" is not an integer"},
      {"integer too large", header + "a.par,2147483648,1,2\n",
       " line 2: line \"2147483648\" is too large for a 32-bit integer"},
      {"sign alone", header + "a.par,+,1,2\n", " line 2: line \"+\" is not an integer"},
      {"a value too many", header + "a.par,1,1,1,5\n",
       " line 2: 5 values where the header line names 4 columns; put a value that holds the delimiter in quotes"},
      {"a value too few", header + "a.par,1,1\n", " line 2: 3 values where the header line names 4 columns"},
      {"quote inside an unquoted value", header + "a.par,1,1,2\nb\"c.par,1,1,2\n",
       " line 3: a quote inside an unquoted value, or text after a closing quote; put the whole value in quotes"},
      {"text after a closing quote", header + "\"a.par\"x,1,1,2\n", " line 2: a quote inside an unquoted value"},
      {"quote not closed", header + "a.par,1,1,2\n\"b.par,1,1,2\n", " line 3: a quoted value is not closed"},
      {"a NUL byte in a name", header + "a.par,1,1,2\np.par\0evil,1,1,9\n"s,
       " line 3: column \"fname\" holds a NUL byte (after \"p.par\"); a change table holds text without NUL bytes"},
      {"a NUL byte in a quoted text", header + "a.par,1,1,\"9\0\"\n"s, " line 2: column \"cntnt\" holds a NUL byte"},
      {"a NUL byte in the header", "fname,line,item,cntnt,re\0mark\n"s, " line 1: a column name holds a NUL byte"},
      {"more columns than SQLite takes", wide_header(100000),
       " line 1: the header line names 100000 columns, more than the 2000 a table may have"},
      {"a column twice at the end of a wide header", wide_header(1999, ",C1999"),
       " line 1: column \"C1999\" appears twice"},
      {"a row of many values", header + "a.par,1,1,2" + std::string(100000, ',') + "x\n",
       " line 2: 100004 values where the header line names 4 columns"},
      {"a name past the longest value", header + "a.par,1,1,2\n" + std::string(5u << 20, 'n') + ",1,1,2\n",
       " line 3: a value longer than 4 MiB; the values of a change table are names and short texts"},
      {"a quoted text past the longest value", header + "a.par,1,1,\"" + std::string(5u << 20, '7') + "\"\n",
       " line 2: a value longer than 4 MiB"},
  };
  // The over-long values have 5 MiB because the reader lets a buffer grow to its 4 MiB bound plus
  // one step of 1 MiB; a value just past 4 MiB would not make bounded_realloc refuse.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir temp;
    const std::string path = temp.write("changes.csv", c.bytes);
    try {
      // The provider is dropped at once: with the load done at connect, the error has to come from
      // the open itself, before any select.
      open_path(path);
      ADD_FAILURE() << "opened";
    } catch (const DatabaseError& error) {
      // rfind with position 0 can match at the start alone, so this is a "begins with" check: a
      // case may leave off the end of a long message, but not the path or the line number.
      EXPECT_EQ(std::string(error.what()).rfind(path + c.message, 0), 0u) << error.what();
    }
  }
}

TEST(CsvTable, MissingFileSaysSoInTheSystemsWords) {
  testing::ScratchDir temp;
  const std::string path = temp.file("nowhere.csv");
  try {
    open_path(path);
    ADD_FAILURE() << "opened";
  } catch (const DatabaseError& error) {
    // Compared whole, unlike the messages above: a file that could not be opened has no line to
    // name, and nothing may follow the system's text.
    EXPECT_EQ(std::string(error.what()), "cannot open database \"" + path + "\": No such file or directory");
  }
}

// A FIFO would block the run until some program writes to it, a device
// such as /dev/zero would be read without end: only a regular file is read,
// and a link to one is followed.
TEST(CsvTable, OnlyRegularFilesAreRead) {
  testing::ScratchDir temp;
  const std::string fifo = temp.file("fifo.csv");
  // The mode lets the owner read, so the open is not refused for lack of permission and the file's
  // kind decides. ASSERT, because without the FIFO the first case would test a missing file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", temp / "zero.csv");
  // Read as a file, /dev/null would merely look empty; the expected message shows that the kind of
  // the link's target is checked before the content.
  std::filesystem::create_symlink("/dev/null", temp / "null.csv");
  std::filesystem::create_directory(temp / "folder.csv");
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {fifo, "it is a FIFO; a table must be a regular file"},
      {temp.file("zero.csv"), "it is a device; a table must be a regular file"},
      {temp.file("null.csv"), "it is a device; a table must be a regular file"},
      {temp.file("folder.csv"), "it is a folder; a table must be a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Run on its own thread so that a hanging open can be timed. std::launch::async is needed: a
    // deferred task would not start until get(), and wait_for would never report a timeout.
    auto opening = std::async(std::launch::async, [&] { open_path(c.path); });
    if (opening.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
      // Let a blocked open of the FIFO return, so that the test can end.
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody has it open for
      // reading, hence the check. When it succeeds, a reader was waiting; closing the writer then
      // gives that reader the end of the file.
      if (writer >= 0) ::close(writer);
      ADD_FAILURE() << "the open blocked";
    }
    try {
      // get() rethrows on this thread what the open threw on the other one, so the catch below
      // sees it. After a timeout it also waits for the open to return.
      opening.get();
      ADD_FAILURE() << "opened";
    } catch (const DatabaseError& error) {
      EXPECT_EQ(std::string(error.what()), "cannot open database \"" + c.path + "\": " + c.message);
    }
  }
  const std::string plain = temp.write("plain.csv", "fname,line,item,cntnt\na.par,1,1,2\n");
  std::filesystem::create_symlink(plain, temp / "link.csv");
  // The table takes the link's name, "link", not that of the file it points to. The provider is a
  // temporary that lives until the whole expression ends, long enough for rows_of.
  EXPECT_EQ(rows_of(*open_path(temp.file("link.csv")), "link"), std::vector<std::string>{"a.par|1|1|2"});
}

// The table is read in pieces of 64 KiB: values, doubled quotes and line
// breaks that fall across two pieces are read as in one, and lines are
// counted across pieces.
TEST(CsvTable, ValuesAcrossPiecesAreWhole) {
  testing::ScratchDir temp;
  // The literal is split after the mark because a hex escape takes all hex digits that follow:
  // unsplit, the "f" of "fname" would become part of \xBF.
  std::string bytes = "\xEF\xBB\xBF" "fname,line,item,cntnt\n";
  std::vector<std::string> expected;
  std::size_t rows = 0;
  // 300000 bytes are more than four pieces of 65536, so the file has several piece borders.
  for (; bytes.size() < 300000; ++rows) {
    const std::string number = std::to_string(rows);
    // The changing run of x shifts the records against the piece borders, so that these fall at
    // different spots in a record. Row 2 is written as `xx""`, a line break and `2`, and is
    // expected back with a single quote.
    const std::string text = std::string(rows % 97, 'x') + "\"\"\r\n" + number;
    bytes.append("f").append(number).append(".par,").append(std::to_string(rows + 1));
    bytes.append(",1,\"").append(text).append("\"\r\n");
    std::string row = "f" + number;
    row.append(".par|").append(std::to_string(rows + 1)).append("|1|").append(rows % 97, 'x');
    row.append("\"\r\n").append(number);
    expected.push_back(std::move(row));
  }
  EXPECT_EQ(rows_of(*open_path(temp.write("pieces.csv", bytes)), "pieces"), expected);
  // Each row takes two lines, one inside its quoted value.
  const std::string bad_line = std::to_string(2 + 2 * rows);
  const std::string path = temp.write("pieces.csv", bytes + "g.par,x,1,2\n");
  testing::expect_throws_naming<DatabaseError>([&] { open_path(path); },
                                               {path + " line " + bad_line + ": line \"x\" is not an integer"});
}

TEST(CsvTable, RunsTheRunsQueriesWithNumbersInOrder) {
  testing::ScratchDir temp;
  auto provider = open_path(temp.write("changes.csv",
                                       "fname,line,item,cntnt\nb.par,10,1,x\na.par,9,2,y\nb.par,9,1,z\nb.par,9,2,w\n"));
  const RowSet names = provider->select(" select distinct fname from  CHANGES\r\n", {});
  EXPECT_EQ(names.rows.size(), 2u);
  const RowSet rows = provider->select("select line, item, cntnt from [changes] where fname = ? order by line, item",
                                       {"b.par"});
  // ASSERT rather than EXPECT, since the lines below index into the rows and would read past the
  // end of a shorter result.
  ASSERT_EQ(rows.rows.size(), 3u);
  EXPECT_EQ(value_text(rows.rows[0][2]), "z");
  EXPECT_EQ(value_text(rows.rows[1][2]), "w");
  EXPECT_EQ(value_text(rows.rows[2][2]), "x");
  EXPECT_EQ(provider->read_table("[Changes]").rows.size(), 4u);
  // A statement that would change the table is refused with an exception, even though the table is
  // just a copy in memory.
  EXPECT_THROW(provider->select("delete from changes", {}), DatabaseError);
}

// The message repeats the asked name as it was written and lists the file's table, and it is the
// same whether the name comes from inside a statement or straight from read_table.
TEST(CsvTable, OtherTableNamesListTheFilesOneTable) {
  testing::ScratchDir temp;
  const std::string path = temp.write("changes.csv", "fname,line,item,cntnt\n");
  auto provider = open_path(path);
  const std::string expected = "table \"Edit6\" not found in \"" + path + "\"; its table is \"changes\"";
  // Both lambdas are wrapped in std::function because each lambda has a type of its own, and a
  // braced list to loop over needs one common type.
  for (const auto& call : {std::function<void()>([&] { provider->select(" select distinct fname from  Edit6", {}); }),
                           std::function<void()>([&] { provider->read_table("Edit6"); })}) {
    try {
      call();
      ADD_FAILURE() << "found";
    } catch (const TableNotFoundError& error) {
      EXPECT_EQ(std::string(error.what()), expected);
    }
  }
}

TEST(CsvTable, IsReadAgainAfterDroppingLoadedTables) {
  testing::ScratchDir temp;
  const std::string path = temp.write("changes.csv", "fname,line,item,cntnt\na.par,1,1,2\n");
  auto provider = open_path(path);
  temp.write("changes.csv", "fname,line,item,cntnt\na.par,1,1,2\nb.par,1,1,2\n");
  // Still one row although the file now has two: statements are answered from the copy made at
  // connect until the loaded tables are dropped.
  EXPECT_EQ(provider->read_table("changes").rows.size(), 1u);
  provider->drop_loaded_tables();
  EXPECT_EQ(provider->read_table("changes").rows.size(), 2u);
  temp.write("changes.csv", "fname,line,item,cntnt\na.par,x,1,2\n");
  // Dropping does not read the file, so it succeeds although the new content is bad; the error
  // comes with the next statement, which has to load the table again.
  provider->drop_loaded_tables();
  EXPECT_THROW(provider->select("select * from changes", {}), DatabaseError);
}

// Rows as a walk over them is handed them.
struct RowsTaken : TableRowSink {
  // Names are added to what is there, so a sink serves one walk; the test takes a fresh one for
  // each.
  void begin(const std::vector<TableColumn>& columns) override {
    for (const TableColumn& column : columns) names.push_back(column.name);
  }
  // Copies the values, since the reference is the caller's and need not hold the same row after
  // this call returns.
  void row(const std::vector<Value>& values) override { rows.push_back(values); }
  std::vector<std::string> names;
  std::vector<std::vector<Value>> rows;
};

TEST(CsvTable, RowWalkReadsTheFileAsItIsAndCopiesTheTableOnlyForAStatement) {
  testing::ScratchDir temp;
  const std::string connection = build_connection_string(temp.write("changes.csv", "name,fname,line,item\nq,a.out,3,2\n"));
  // A bad file fails at the walk, naming its line.
  temp.write("bad.csv", "name,fname,line,item\nq,a.out,x,2\n");
  // This open must not throw: with kRowWalk the constructor skips the load, so the bad integer
  // stays unnoticed until the walk below.
  auto bad = Provider::open(system_files(), build_connection_string(temp.file("bad.csv")), TableUse::kRowWalk);
  RowsTaken none;
  testing::expect_throws_naming<DatabaseError>([&] { bad->read_table_rows("bad", none); },
                                               {"bad.csv line 2: line \"x\" is not an integer"});
  auto provider = Provider::open(system_files(), connection, TableUse::kRowWalk);
  // Rewritten after the open. The walk then has to deliver the new header "NAME" and both rows,
  // which shows that connecting had read nothing.
  temp.write("changes.csv", "NAME,fname,line,item\nq,a.out,3,2\nr,b.out,, \n");
  RowsTaken taken;
  ASSERT_TRUE(provider->read_table_rows("CHANGES", taken));
  EXPECT_EQ(taken.names, (std::vector<std::string>{"NAME", "fname", "line", "item"}));
  ASSERT_EQ(taken.rows.size(), 2U);
  // As the copy into SQLite would store them: line and item as integers,
  // an empty one as NULL.
  EXPECT_EQ(taken.rows[0], (std::vector<Value>{std::string("q"), std::string("a.out"), std::int64_t{3}, std::int64_t{2}}));
  // The last value in the file is a lone blank; unquoted blanks are trimmed away, so it counts as
  // empty and becomes NULL just like the value before it.
  EXPECT_EQ(taken.rows[1], (std::vector<Value>{std::string("r"), std::string("b.out"), Value{}, Value{}}));
  RowsTaken other;
  // An unknown name is answered with false before the file is read, so the sink gets no call; it
  // is not an exception as it is for a statement.
  EXPECT_FALSE(provider->read_table_rows("plans", other));
  EXPECT_TRUE(other.rows.empty());
  // The first statement on this connection makes the copy now, from the file as rewritten, hence
  // two rows.
  EXPECT_EQ(provider->select("select name from changes", {}).rows.size(), 2U);
  // A connection for statements walks the file's rows as well.
  auto for_statements = Provider::open(system_files(), connection);
  RowsTaken again;
  EXPECT_TRUE(for_statements->read_table_rows("changes", again));
  EXPECT_EQ(again.rows, taken.rows);
}

TEST(CsvTable, KindIsToldByTheNamesExtension) {
  EXPECT_EQ(csv_delimiter_of("a/changes.csv"), ',');
  EXPECT_EQ(csv_delimiter_of("CHANGES.CSV"), ',');
  EXPECT_EQ(csv_delimiter_of("changes.tsv"), '\t');
  // The last extension decides, so "changes.csv.mdb" is no CSV file; a bare "csv" has no extension
  // at all.
  EXPECT_EQ(csv_delimiter_of("changes.csv.mdb"), std::nullopt);
  EXPECT_EQ(csv_delimiter_of("csv"), std::nullopt);
  EXPECT_EQ(csv_table_name("plans/run 1.csv"), "run 1");
}

}  // namespace
}  // namespace kelvane

namespace kelvane {
namespace {

// The file is read through the file system the provider is given, and only
// through it: on the fake one, a table that is on no disk is read, the
// file's relative name is taken from the fake's current folder, and a
// failing read is named with the file.
TEST(CsvTable, IsReadThroughTheFileSystemItIsGiven) {
  testing::FaultInjectingFiles files;
  files.put_file("/plans/changes.csv", "fname,line,item,cntnt\na.par,1,2,x\n");
  const auto provider = Provider::open(files, build_connection_string("/plans/changes.csv"));
  EXPECT_EQ(rows_of(*provider, "changes"), (std::vector<std::string>{"a.par|1|2|x"}));
  // Guards the check above: were there such a file on the real disk, the rows could have come from
  // there.
  EXPECT_FALSE(std::filesystem::exists("/plans/changes.csv"));

  testing::expect_throws_naming<DatabaseError>([&] { Provider::open(files, build_connection_string("gone.csv")); },
                                      {"cannot open database \"/gone.csv\": No such file or directory"});

  // Operations are numbered from 1 and the opens above have already used some, so the number is
  // worked out here. With 7 done, next is 8: the open is 8, the status 9 and the first read 10,
  // which is next + 2. Another operation added before the first read would shift this.
  const std::size_t next = files.operations().size() + 1;
  files.fail_operation(next + 2, EIO);  // open, its status, then the first read
  testing::expect_throws_naming<DatabaseError>(
      [&] { Provider::open(files, build_connection_string("/plans/changes.csv")); },
      {"cannot read database \"/plans/changes.csv\": Input/output error"});
}

}  // namespace
}  // namespace kelvane
