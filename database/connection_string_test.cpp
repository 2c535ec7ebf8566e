// The connection string: built around any path so that it reads back to that
// path, and malformed strings refused by name.
#include "connection_string.h"

#include <gtest/gtest.h>

#include "database_errors.h"

namespace kelvane {
namespace {

// The sample path has a blank but neither ";" nor a quote, so it stays unquoted. The blank behind
// ".mdb" is added by the builder and is not part of the path.
TEST(ConnectionStringTest, PinsTheWholeStringForASamplePath) {
  EXPECT_EQ(build_connection_string("C:\\Modelle\\demo daten.mdb"),
            "Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=C:\\Modelle\\demo daten.mdb "
            ";Mode=Share Deny None;Jet OLEDB:System database=\"\";Jet OLEDB:Registry Path=\"\";"
            "Jet OLEDB:Database Password=\"\";Jet OLEDB:Engine Type=4;"
            "Jet OLEDB:Database Locking Mode=0;Jet OLEDB:Global Partial Bulk Ops=2;"
            "Jet OLEDB:Global Bulk Transactions=1;Extended Properties=\"\";"
            "Jet OLEDB:New Database Password=\"\";Jet OLEDB:Create System Database=False;"
            "Jet OLEDB:Encrypt Database=False;Jet OLEDB:Don't Copy Locale on Compact=False;"
            "Jet OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False");
  // The fixed pieces: 59 + 240 + 23 + 218 characters, one blank after the path.
  EXPECT_EQ(build_connection_string("").size(), 59u + 1u + 240u + 23u + 218u);
}

// The fixed pieces hold 3 properties up to Data Source, 8 after the path, 1 for Extended
// Properties and 6 in the tail, which makes 18. Data Source reads back as "x.mdb " because
// unquoted values are not trimmed.
TEST(ConnectionStringTest, ReadsBackEighteenPropertiesInOrder) {
  const std::vector<ConnectionProperty> expected = {
      {"Provider", "Microsoft.Jet.OLEDB.4.0"},
      {"User ID", "Admin"},
      {"Data Source", "x.mdb "},
      {"Mode", "Share Deny None"},
      {"Jet OLEDB:System database", ""},
      {"Jet OLEDB:Registry Path", ""},
      {"Jet OLEDB:Database Password", ""},
      {"Jet OLEDB:Engine Type", "4"},
      {"Jet OLEDB:Database Locking Mode", "0"},
      {"Jet OLEDB:Global Partial Bulk Ops", "2"},
      {"Jet OLEDB:Global Bulk Transactions", "1"},
      {"Extended Properties", ""},
      {"Jet OLEDB:New Database Password", ""},
      {"Jet OLEDB:Create System Database", "False"},
      {"Jet OLEDB:Encrypt Database", "False"},
      {"Jet OLEDB:Don't Copy Locale on Compact", "False"},
      {"Jet OLEDB:Compact Without Replica Repair", "False"},
      {"Jet OLEDB:SFP", "False"},
  };
  const auto properties = parse_connection_string(build_connection_string("x.mdb"));
  // An assertion that ends the test, since the loop below indexes by the expected count.
  ASSERT_EQ(properties.size(), 18u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].keyword);
    EXPECT_EQ(properties[i].keyword, expected[i].keyword);
    EXPECT_EQ(properties[i].value, expected[i].value);
  }
}

// A path can never add or change a property: it always reads back as the
// one Data Source value, whatever it holds.
TEST(ConnectionStringTest, PathsReadBackAsTheDataSourceAlone) {
  struct Case {
    std::string path;
    // True when the path holds ";" or a double quote, the two characters that make the builder
    // quote it.
    bool quoted;
  };
  // A path of one double quote is written as """ " with the added blank inside; reading turns the
  // doubled quote back into one and stops at the last, giving the quote and the blank.
  const Case cases[] = {
      {"plain.mdb", false},
      {"/home/me/my data/p.mdb", false},
      {"", false},
      {"?", false},
      {"a;Provider=Evil;b.mdb", true},
      {"say \"hi\".mdb", true},
      {"\"", true},
      {"x\";Mode=Write;\"y", true},
      {"trailing;", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string text = build_connection_string(c.path);
    // A quote directly behind the equals sign shows that the quoted form was chosen.
    EXPECT_EQ(text.find("Data Source=\"") != std::string::npos, c.quoted);
    const auto properties = parse_connection_string(text);
    ASSERT_EQ(properties.size(), 18u);
    EXPECT_EQ(properties[0].value, "Microsoft.Jet.OLEDB.4.0");
    EXPECT_EQ(properties[2].keyword, "Data Source");
    // The count alone would not notice every cut: "trailing;" written unquoted would still give 18
    // properties, but its value would read back as "trailing".
    EXPECT_EQ(properties[2].value, c.path + " ");
    // A property that spilled out of the path would take this place.
    EXPECT_EQ(properties[3].keyword, "Mode");
  }
}

TEST(ConnectionStringTest, ParsesQuotedAndEmptyValues) {
  // The leading blank and the doubled ";" between D and E add no property, which leaves five. In B
  // the ";" inside the quotes belongs to the value, the doubled quote becomes one, and the blank
  // after the closing quote is skipped.
  const auto properties = parse_connection_string(" A=1;B=\"x;\"\"y\" ;C=\"\";D=;;E=a b ");
  ASSERT_EQ(properties.size(), 5u);
  EXPECT_EQ(properties[0].keyword, "A");
  EXPECT_EQ(properties[1].value, "x;\"y");
  EXPECT_EQ(properties[2].value, "");
  EXPECT_EQ(properties[3].value, "");
  EXPECT_EQ(properties[4].value, "a b ") << "unquoted values keep their blanks";
}

TEST(ConnectionStringTest, RejectsMalformedStrings) {
  // Each string fails at a different check: the value is never closed, "y" follows a closing
  // quote, and the first "=" lies behind the first ";", so B's equals sign is not taken for the
  // first piece.
  for (const char* text : {"A=\"open", "A=\"x\"y;B=1", "no equals sign;B=1"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parse_connection_string(text), DatabaseError);
  }
}

}  // namespace
}  // namespace kelvane
