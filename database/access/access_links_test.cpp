// Linked Access tables: a front end's link read from its back end, found as
// Windows stored it or beside the front end; a back end found nowhere, a
// loop of links and an ODBC link refused with the link, the stored path and
// the places looked named, and an ODBC password never shown. The fixtures
// are in tests/data/access-linked (README there).
#include "access_link.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "connection_string.h"
#include "database_errors.h"
#include "expect_error.h"
#include "params_tables.h"
#include "provider.h"
#include "scratch_dir.h"
#include "file_system.h"

namespace kelvane {
namespace {

using testing::expect_throws_naming;
using testing::ScratchDir;

namespace fs = std::filesystem;

std::string linked_fixture(std::string_view name) { return testing::test_data("access-linked/" + std::string(name)); }

// Copies fixtures into `dir`, each under the name it should have there.
void place(const ScratchDir& dir, std::initializer_list<std::pair<const char*, const char*>> files) {
  // copy_file throws if the fixture is missing or the target already exists, so a bad setup ends
  // the test at once.
  for (const auto& [fixture, name] : files) fs::copy_file(linked_fixture(fixture), dir / name);
}

std::unique_ptr<Provider> open(const std::string& path) { return Provider::open(system_files(), build_connection_string(path)); }

using Rows = std::vector<std::vector<Value>>;

// The last column is text: "7.0" has to keep its trailing zero.
const Rows kStoreChanges = {
    {Value("crop.par"), Value(std::int64_t{2}), Value(std::int64_t{1}), Value("9.5")},
    {Value("crop.par"), Value(std::int64_t{4}), Value(std::int64_t{3}), Value("7.0")},
    {Value("soil.par"), Value(std::int64_t{4}), Value(std::int64_t{1}), Value("0.33")},
};

// In the Jackcess files the link is "Table2" -> "Table1" in
// Z:\jackcess_test\linkeeTest.accdb. A copy whose link names "Table2"
// there instead, placed as linkeeTest.accdb, is a link to itself.
std::string link_to_itself(const ScratchDir& dir, const char* name) {
  // The fixture is altered as raw bytes, so no Access writer is needed to make a link that leads
  // to its own name.
  std::string bytes = testing::read_bytes(linked_fixture("linkerTestV2007.accdb"));
  const std::u16string wanted = u"Table2";
  // The names are searched for as UTF-16, two bytes to a character, so "Table2" is 12 bytes long.
  const std::string table2(reinterpret_cast<const char*>(wanted.data()), wanted.size() * 2);
  std::string table1 = table2;
  // "Table" fills bytes 0 to 9, so the digit's low byte is at 10.
  table1[10] = '1';
  // The link's row holds its name, then 20 bytes on, its ForeignName.
  std::size_t at = bytes.find(table2);
  while (at != std::string::npos && bytes.compare(at + 26, table1.size(), table1) != 0) at = bytes.find(table2, at + 1);
  EXPECT_NE(at, std::string::npos) << "the link's row is not where it was";
  // One digit changes in place, "Table1" to "Table2", so no length or offset in the file moves. If
  // the row was not found, the failure above is already recorded and the bytes are written
  // unchanged.
  if (at != std::string::npos) bytes[at + 26 + 10] = '2';
  return dir.write(name, bytes);
}

// Covers both stored forms, a full Windows path and a bare file name, in both file formats.
// Neither path is usable as stored from the scratch folder's point of view, so the store placed
// beside the front end has to be found.
TEST(AccessLinks, LinksAreReadFromTheBackEndBesideTheFrontEnd) {
  // cdypflan: C:\Users\modeller\plans\store.*; plan_rel: store.* alone.
  for (const char* kind : {".mdb", ".accdb"}) {
    SCOPED_TRACE(kind);
    ScratchDir dir;
    const std::string front = "front" + std::string(kind), store = "store" + std::string(kind);
    // The pointers borrow from `front` and `store`, which outlive the call.
    place(dir, {{front.c_str(), front.c_str()}, {store.c_str(), store.c_str()}});
    auto provider = open(dir.file(front));
    // The last spelling is the first link again, in brackets and capitals, so links follow the
    // same name rules as tables.
    for (const char* link : {"cdypflan", "plan_rel", "[CDYPFLAN]"}) {
      SCOPED_TRACE(link);
      EXPECT_EQ(provider->read_table(link).rows, kStoreChanges);
    }
    // A linked table also has to work inside SQL, with a bound parameter and an ordering, and not
    // just when read whole.
    EXPECT_EQ(provider->select("select cntnt from plan_rel where fname = ? order by line", {"crop.par"}).rows,
              (Rows{{Value("9.5")}, {Value("7.0")}}));
    EXPECT_EQ(provider->read_table("local_plan").rows.size(), 1u);
    // The source gives both the path as stored and the place really read, since the two differ
    // here. A local table has an empty source.
    EXPECT_EQ(provider->table_source("cdypflan"),
              "cdypflan: a link to \"changes\" in C:\\Users\\modeller\\plans\\" + store + ", read from " +
                  dir.file(store));
    EXPECT_EQ(provider->table_source("local_plan"), "");
  }
}

TEST(AccessLinks, ARelativeFrontEndNamesItsBackEndRelatively) {
  ScratchDir dir;
  place(dir, {{"front.mdb", "front.mdb"}, {"store.mdb", "store.mdb"}});
  const fs::path before = fs::current_path();
  // The relative name resolves only from inside the scratch folder, so the file is opened and the
  // source asked for before the old folder is restored. The working folder belongs to the whole
  // process, and later tests rely on it.
  fs::current_path(dir.path());
  auto provider = open("front.mdb");
  const std::string source = provider->table_source("cdypflan");
  fs::current_path(before);
  EXPECT_EQ(source, "cdypflan: a link to \"changes\" in C:\\Users\\modeller\\plans\\store.mdb, read from ./store.mdb");
}

// Listing needs no back end to be read: the note comes from the path stored in the front end.
TEST(AccessLinks, TableListsMarkTheLinks) {
  auto provider = open(linked_fixture("front.mdb"));
  // In catalog order: the links were made first.
  const std::vector<TableListing> expected = {
      {"cdypflan", "link to store.mdb"}, {"plan_rel", "link to store.mdb"}, {"local_plan", ""}};
  const std::vector<TableListing> listed = provider->table_list();
  // Fatal on a mismatch, because the loop below indexes both lists by the same number.
  ASSERT_EQ(listed.size(), expected.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].name, expected[i].name);
    EXPECT_EQ(listed[i].note, expected[i].note);
  }
  // The error gives the names alphabetically, with "local_plan" before "plan_rel", unlike the
  // catalog order of the list above.
  expect_throws_naming<TableNotFoundError>(
      [&] { provider->read_table("plan"); },
      {"its tables are \"cdypflan\" (link to store.mdb), \"local_plan\", \"plan_rel\" (link to store.mdb)"});
  EXPECT_EQ(listed_name(listed[0]), "cdypflan (link to store.mdb)");
  EXPECT_EQ(listed_name(open(linked_fixture("odbcLinkerTestV2007.accdb"))->table_list().back()),
            "Ordrar (ODBC link)");
}

// Only the front ends are copied, so each link's back end is missing from the scratch folder.
TEST(AccessLinks, ABackEndFoundNowhereNamesTheLinkThePathAndThePlacesLooked) {
  ScratchDir dir;
  place(dir, {{"front_missing.mdb", "front_missing.mdb"}, {"front.mdb", "front.mdb"}});
  // Each case has a single place to look: a drive path is not tried as stored, and for a bare name
  // both routes give the same place. The " in " and "," around the bare name keep it from matching
  // the end of a longer path.
  const struct {
    const char* front;
    const char* link;
    const char* stored;
    const char* looked;
  } cases[] = {
      {"front_missing.mdb", "cdypflan", "C:\\gone\\nowhere.mdb", "nowhere.mdb"},
      {"front.mdb", "cdypflan", "C:\\Users\\modeller\\plans\\store.mdb", "store.mdb"},
      {"front.mdb", "plan_rel", " in store.mdb,", "store.mdb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.front) + " " + c.link);
    auto provider = open(dir.file(c.front));
    // The closing ';' right after the one place shows that no second place was listed.
    const std::string named[] = {"table \"" + std::string(c.link) + "\" in \"" + dir.file(c.front) +
                                     "\" is a link to \"changes\"",
                                 c.stored, "found nowhere: looked for it at " + dir.file(c.looked) + ";"};
    expect_throws_naming<LinkError>([&] { provider->read_table(c.link); }, {named[0], named[1], named[2]});
    // A query has to fail with the same kind of error as a direct read, naming the link and the
    // place looked.
    expect_throws_naming<LinkError>([&] { provider->select(std::string("select * from ") + c.link, {}); },
                                    {named[0], named[2]});
  }
}

TEST(AccessLinks, ALinkToALinkIsFollowedAndALoopIsAnError) {
  ScratchDir dir;
  // Under the name "front.accdb" the altered copy is no loop yet: its link leads to
  // linkeeTest.accdb, which is a different file here.
  const std::string front = link_to_itself(dir, "front.accdb");
  // Table2 -> Table2 in ./linkeeTest.accdb, there Table2 -> its own Table1.
  place(dir, {{"linkerTestV2007.accdb", "linkeeTest.accdb"}});
  auto provider = open(front);
  // Two hops end at a local table: front's Table2, then linkeeTest's Table2, then Table1 in that
  // same file, whose one row is (1, "foo").
  EXPECT_EQ(provider->read_table("Table2").rows, (Rows{{Value(std::int64_t{1}), Value("foo")}}));
  // The source lists the hops in the order followed, joined by "; ".
  EXPECT_EQ(provider->table_source("Table2"),
            "Table2: a link to \"Table2\" in Z:\\jackcess_test\\linkeeTest.accdb, read from " +
                dir.file("linkeeTest.accdb") + "; Table2: a link to \"Table1\" in Z:\\jackcess_test\\linkeeTest.accdb, "
                                               "read from " + dir.file("linkeeTest.accdb"));

  ScratchDir loop;
  // The same altered bytes under the name the link asks for: Table2 now leads to Table2 in its own
  // file.
  link_to_itself(loop, "linkeeTest.accdb");
  // Opening succeeds, since the loop comes to light only when the link is followed.
  auto looping = open(loop.file("linkeeTest.accdb"));
  expect_throws_naming<LinkError>([&] { looping->read_table("Table2"); },
                                  {"Table2: a link to \"Table2\" in Z:\\jackcess_test\\linkeeTest.accdb",
                                   "the links lead back to \"Table2\" in \"" + loop.file("linkeeTest.accdb") +
                                       "\", in a loop"});
}

TEST(AccessLinks, AnOdbcLinkIsNamedWithItsSourceAndNeverItsPassword) {
  const std::string path = linked_fixture("odbcLinkerTestV2007.accdb");
  auto provider = open(path);
  // Each lambda has its own type, so std::function lets them share an array. Asking for the source
  // is refused like a read.
  const std::function<void()> reads[] = {
      [&] { provider->read_table("Ordrar"); },
      [&] { provider->select("select fname from ordrar", {}); },
      [&] { provider->table_source("Ordrar"); },
  };
  for (const auto& read : reads) {
    // Caught by hand because the message is checked for what it must leave out as well as for what
    // it must hold.
    try {
      read();
      // Records the failure without throwing, so the remaining ways of reading are still tried.
      ADD_FAILURE() << "no error";
    } catch (const LinkError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("table \"Ordrar\" in \"" + path + "\" is an ODBC link to \"dbo.Ordrar\" through DSN "
                             "\"Magnapinna\" (DSN=Magnapinna;Description=Safexit;UID=safexit;PWD=***;"),
                std::string::npos)
          << message;
      EXPECT_EQ(message.find("DummyPassword"), std::string::npos) << message;
    }
  }
  // After three refusals the same provider still reads the file's local table.
  EXPECT_EQ(provider->read_table("Lokal").rows.size(), 1u);
}

TEST(AccessLinks, SecretsOfAConnectionStringAreMasked) {
  // The cases cover a ';' inside braces, spaces around a key and its value, and a string with
  // neither DSN nor driver. In " pwd = p " the key is trimmed only for matching, so its spaces are
  // shown while the whole value is masked. The leading ';' of ";PWD=kelvane" is an empty first
  // piece and is kept.
  const struct {
    const char* connect;
    const char* shown;
    const char* source;
  } cases[] = {
      {"ODBC;DSN=plans;UID=me;PWD=s3cret;DATABASE=x", "ODBC;DSN=plans;UID=me;PWD=***;DATABASE=x", "DSN \"plans\""},
      {"ODBC;DRIVER={SQL Server};SERVER=db;Password={a;b}c;Trusted_Connection=No",
       "ODBC;DRIVER={SQL Server};SERVER=db;Password=***;Trusted_Connection=No", "driver \"{SQL Server}\""},
      {"ODBC;Driver=x; pwd = p ;ApiToken=t;Client Secret=s;", "ODBC;Driver=x; pwd =***;ApiToken=***;Client Secret=***;",
       "driver \"x\""},
      {";PWD=kelvane", ";PWD=***", "\";PWD=***\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.connect);
    EXPECT_EQ(without_secrets(c.connect), c.shown);
    EXPECT_EQ(odbc_source(c.connect), c.source);
  }
}

// Only strings are compared, so none of these paths has to exist. The order counts:
// "..\shared\store.mdb" is looked for in the shared folder first and beside the holder second, and
// its ".." is left unresolved.
TEST(AccessLinks, BackEndsAreLookedForAsStoredThenBesideTheFrontEnd) {
  const struct {
    const char* stored;
    const char* holder;
    std::vector<std::string> places;
  } cases[] = {
      {"C:\\Users\\m\\store.mdb", "/data/front.mdb", {"/data/store.mdb"}},
      {"\\\\server\\share\\store.mdb", "front.mdb", {"./store.mdb"}},
      {"store.mdb", "front.mdb", {"./store.mdb"}},
      {"..\\shared\\store.mdb", "/data/p/front.mdb", {"/data/p/../shared/store.mdb", "/data/p/store.mdb"}},
      {"/srv/plans/store.mdb", "/data/front.mdb", {"/srv/plans/store.mdb", "/data/store.mdb"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(back_end_places(c.stored, c.holder), c.places);
  }
}

}  // namespace
}  // namespace kelvane
