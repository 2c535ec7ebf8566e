// Which header names are taken for typos of a needed column, and which not.
#include "column_hint.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(ColumnHint, NamesTheClosestPresentColumn) {
  const struct {
    const char* needed;
    std::vector<std::string> present;
    std::optional<std::string> meant;
  } cases[] = {
      {"item", {"fname", "line", "itme", "cntnt"}, "itme"},
      {"item", {"fname", "line", "ITEM_", "cntnt"}, "ITEM_"},
      {"cntnt", {"fname", "line", "item", "content"}, "content"},
      {"fname", {"filename", "line"}, std::nullopt},  // three edits: too far
      {"fname", {"filename", "fnam"}, "fnam"},        // the one close enough
      {"item", {"line", "fname"}, std::nullopt},      // needed names are taken as they are
      {"line", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.needed);
    EXPECT_EQ(closest_column(c.needed, c.present), c.meant);
  }
}

TEST(ColumnHint, OneHintForEachMissingColumnThatHasOne) {
  EXPECT_EQ(closest_column_hint({"item", "cntnt"}, {"fname", "line", "itme", "remark"}),
            " (is \"itme\" meant as \"item\"?)");
  EXPECT_EQ(closest_column_hint({"item"}, {"fname", "line"}), "");
}

}  // namespace
}  // namespace kelvane
