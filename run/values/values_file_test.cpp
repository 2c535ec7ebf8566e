// Values files as optimisers and samplers write them, each form with its
// malformed variants, and --value.
#include "values_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "expect_error.h"

namespace kelvane {
namespace {

using testing::expect_throws_naming;

// Checks values files and --value options by what ends up in a ParameterValues or in the text of a
// ValuesError. The table-driven tests pass each text through values_of, which reads it under the
// label v.txt and copies the outcome into a map. Good forms are compared with a whole map,
// malformed ones with fragments or prefixes of the error. The last two tests work on
// ParameterValues and read_value_option directly, where the order of set, use and unused matters.
std::map<std::string, double> values_of(std::string_view text, const std::optional<std::string>& run = std::nullopt) {
  ParameterValues values;
  read_values_text(text, "v.txt", run, values);
  std::map<std::string, double> found;
  // Nothing has been used yet, so unused() names all that was read. Names keep the file's
  // spelling, so the expected maps are keyed by CN2 where the file says CN2.
  for (const std::string& name : values.unused()) found[name] = values.use(name)->value;
  return found;
}

// Without a run the text must settle on one run by itself, either having no run column or holding
// a single run.
struct GoodCase {
  const char* form;
  const char* text;
  std::optional<std::string> run;
  std::map<std::string, double> values;
};

TEST(ValuesFile, ReadsEveryFormByItsContent) {
  // PEST values are value * scale + offset: 2.0 * 0.5 + 0.25 gives 1.25, and 3 * 2 - 1 gives 5. A
  // Fortran exponent counts as e, so 1.5D-01 is 0.15. In the long CSV a row with an empty run
  // holds for whichever run is asked for: run 2 gets a = 2 from its own row and b = 7 from the
  // shared one.
  const std::vector<GoodCase> cases = {
      {"dakota", "                                          2 variables\n"
                 "                      1.500000000000000e+00 x1\n"
                 "                     -2.000000000000000E-01 CN2\n"
                 "                                          1 functions\n"
                 "                                          1 ASV_1:response_fn_1\n"
                 "                                          2 derivative_variables\n"
                 "                                          1 DVV_1:x1\n"
                 "                                          0 analysis_components\n"
                 "                                        1:1 eval_id\n",
       std::nullopt, {{"x1", 1.5}, {"CN2", -0.2}}},
      {"dakota aprepro", "{ DAKOTA_VARS     =                      2 }\n"
                         "{ x1              =  1.500000000000000e+00 }\n"
                         "{ x2              =  2.5D0 }\n"
                         "{ DAKOTA_FNS      =                      1 }\n"
                         "{ ASV_1:response_fn_1 = 1 }\n",
       std::nullopt, {{"x1", 1.5}, {"x2", 2.5}}},
      {"pest", "single point\r\nro1   2.0000  0.5  0.25\r\nh2 1.5D-01 1.0 0.0\r\n\r\n", std::nullopt,
       {{"ro1", 1.25}, {"h2", 0.15}}},
      {"pest double", "double point\nk  3  2  -1\n", std::nullopt, {{"k", 5.0}}},
      {"csv name,value", "name,value\ncn2,0.9\n\"esco\", 0.05\n", std::nullopt, {{"cn2", 0.9}, {"esco", 0.05}}},
      {"csv long with runs", "run,name,value\n1,a,1\n2,a,2\n,b,7\n", "2", {{"a", 2.0}, {"b", 7.0}}},
      {"csv wide", "cn2,esco\n0.9,0.05\n", std::nullopt, {{"cn2", 0.9}, {"esco", 0.05}}},
      {"csv wide with runs", "Run,cn2,esco\n1,0.9,0.05\n2,0.8,0.1\n", "2", {{"cn2", 0.8}, {"esco", 0.1}}},
      {"csv wide, one run", "run,cn2\n7,0.9\n", std::nullopt, {{"cn2", 0.9}}},
  };
  for (const GoodCase& each : cases) {
    SCOPED_TRACE(each.form);
    // Whole maps are compared, so a DAKOTA line past the N variables, such as ASV_1:response_fn_1,
    // fails the case if it is taken for a parameter.
    EXPECT_EQ(values_of(each.text, each.run), each.values);
  }
}

// Each fragment in `named` must occur somewhere in the message; their order is not checked.
struct BadCase {
  const char* form;
  const char* text;
  std::optional<std::string> run;
  std::vector<std::string_view> named;
};

TEST(ValuesFile, RefusesAMalformedFileNamingItsLine) {
  // 1e300 is finite by itself, but 1e300 * 1e300 exceeds a double, so the scaled result has to be
  // tested as well as the parts. A decimal comma shows as a surplus field: rue,0,9 splits into 3
  // values under 2 columns. Row widths are checked for runs not asked for too: run 1 is refused
  // over the row of run 2.
  const std::vector<BadCase> cases = {
      {"dakota short", "3 variables\n1 a\n2 b\n", std::nullopt, {"v.txt", "line 1", "3 variables", "ends after 2"}},
      {"dakota three words", "1 variables\n1 a b\n", std::nullopt, {"v.txt line 2", "value name"}},
      {"dakota not a number", "1 variables\nx a\n", std::nullopt, {"v.txt line 2", "\"x\"", "is not a number"}},
      {"dakota twice", "2 variables\n1 cn\n2 CN\n", std::nullopt, {"v.txt line 3", "twice", "line 2"}},
      {"aprepro", "{ DAKOTA_VARS = 1 }\n{ a 1 }\n", std::nullopt, {"v.txt line 2", "{ name = value }"}},
      {"pest three words", "single point\nk 1 1\n", std::nullopt, {"v.txt line 2", "name value scale offset"}},
      {"pest nan", "single point\nk nan 1 0\n", std::nullopt, {"v.txt line 2", "is not finite"}},
      {"pest overflow", "single point\nk 1e300 1e300 0\n", std::nullopt, {"v.txt line 2", "not finite"}},
      {"inf", "name,value\nk,inf\n", std::nullopt, {"v.txt line 2", "k", "is not finite"}},
      {"overflow", "name,value\nk,1e999\n", std::nullopt, {"v.txt line 2", "out of range"}},
      {"empty value", "name,value\nk,\n", std::nullopt, {"v.txt line 2", "is not a number"}},
      {"long twice", "name,value\nk,1\nK,2\n", std::nullopt, {"v.txt line 3", "twice", "v.txt line 2"}},
      {"wide twice", "k,x,K\n1,2,3\n", std::nullopt, {"v.txt line 1", "twice"}},
      {"wide two rows", "k\n1\n2\n", std::nullopt, {"v.txt line 3", "second row", "one run"}},
      {"wide runs unchosen", "run,k\n1,1\n2,2\n", std::nullopt, {"v.txt", "several runs", "1, 2", "--run"}},
      {"wide run missing", "run,k\n1,1\n2,2\n", "9", {"v.txt", "no values for run 9", "1, 2"}},
      {"wide run twice", "run,k\n1,1\n1,2\n", "1", {"v.txt line 3", "second row", "run 1", "line 2"}},
      {"wide value missing", "a,b\n1,\n", std::nullopt, {"v.txt line 2", "b", "is not a number"}},
      {"quoting", "a,b\n\"1,2\n", std::nullopt, {"v.txt"}},
      {"header only", "a,b\n", std::nullopt, {"v.txt", "no row"}},
      {"decimal comma, long", "name,value\nrue,0,9\n", std::nullopt,
       {"v.txt line 2", "3 values where the header line names 2 columns", "0.9, not 0,9"}},
      {"decimal comma, wide", "rue,tbase\n0,9,8\n", std::nullopt,
       {"v.txt line 2", "3 values where the header line names 2 columns"}},
      {"decimal comma, other run", "run,name,value\n1,rue,1.1\n2,rue,0,9\n", "1",
       {"v.txt line 3", "4 values where the header line names 3 columns"}},
      {"a value short", "rue,tbase\n0.9\n", std::nullopt, {"v.txt line 2", "1 values where the header line names 2"}},
      {"empty", "", std::nullopt, {"v.txt", "empty"}},
  };
  for (const BadCase& each : cases) {
    SCOPED_TRACE(each.form);
    try {
      values_of(each.text, each.run);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "no error";
    } catch (const ValuesError& error) {
      for (std::string_view named : each.named)
        EXPECT_NE(std::string(error.what()).find(named), std::string::npos) << error.what() << " lacks " << named;
    }
  }
}

// One round of mending gets the file right: every problem is named, each on
// a line of its own.
TEST(ValuesFile, ListsEveryProblemOfTheFile) {
  const struct {
    const char* form;
    const char* text;
    std::vector<std::string> problems;
  } cases[] = {
      {"csv long", "name,value\nrue,0,9\ntbase,x\n,1\nk,1,5\nRUE,2\n",
       {"v.txt line 2: 3 values where", "v.txt line 5: 3 values where", "v.txt line 3: the value of tbase",
        "v.txt line 4: the name is empty"}},
      {"csv wide", "a,b,A\n1,x\n", {"v.txt line 1 column 3: A is given twice", "v.txt line 2: 2 values where"}},
      {"csv wide values", "a,b\nx,y\n", {"v.txt line 2: the value of a", "v.txt line 2: the value of b"}},
      {"dakota", "2 variables\nx a\n1 b c\n", {"v.txt line 2: the value of a", "v.txt line 3: expected"}},
      {"pest", "single point\nk x 1 0\nj 1 1\n", {"v.txt line 2: the value of k", "v.txt line 3: expected"}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.form);
    try {
      values_of(each.text);
      ADD_FAILURE() << "no error";
    } catch (const ValuesError& error) {
      // Fatal on purpose of the loop below: a differing count would index past the end of
      // problems().
      ASSERT_EQ(error.problems().size(), each.problems.size()) << error.what();
      for (std::size_t i = 0; i < each.problems.size(); ++i)
        EXPECT_TRUE(error.problems()[i].starts_with(each.problems[i])) << error.problems()[i];
      // The first line sums up, as in "4 problems in v.txt"; each case here has at least two
      // problems, so the plural holds.
      EXPECT_TRUE(error.lines().front().starts_with(std::to_string(each.problems.size()) + " problems in v.txt"))
          << error.what();
    }
  }
}

TEST(ParameterValues, NamesCompareIgnoringCaseAndValueOptionsWin) {
  ParameterValues values;
  read_values_text("name,value\nCN2,0.9\nesco,0.05\nksat,3\n", "v.csv", std::nullopt, values);
  // Blanks around the name and the number are dropped, giving cn2 and 0.8.
  const auto [name, value] = read_value_option(" cn2 = 0.8 ");
  // Replaces the 0.9 read for CN2 although the case differs, and must follow the read for the
  // option to win.
  values.set(name, value);
  values.set("ALPHA", 1.5);
  // Stops the test before the next line dereferences a null pointer.
  ASSERT_NE(values.use("cn2"), nullptr);
  EXPECT_EQ(values.use("Cn2")->value, 0.8);
  EXPECT_EQ(values.use("esco")->value, 0.05);
  EXPECT_EQ(values.use("missing"), nullptr);
  // Asked after the use() calls, which took CN2 and esco off the list. What is left keeps the
  // order of arrival: ksat from the file, then ALPHA.
  EXPECT_EQ(values.unused(), (std::vector<std::string>{"ksat", "ALPHA"}));
  EXPECT_EQ(values.sources(), "v.csv or --value");
}

TEST(ParameterValues, RefusesAValueOptionThatIsNoNameAndNumber) {
  for (const auto& refused : std::vector<std::pair<std::string, std::string>>{
           {"cn2", "NAME=VALUE"}, {"=1", "name is empty"}, {"cn2=x", "is not a number"}, {"cn2=nan", "not finite"}}) {
    const std::string& text = refused.first;
    SCOPED_TRACE(text);
    // The message has to repeat the option as typed, such as "--value cn2=x", beside the reason.
    expect_throws_naming<ValuesError>([&] { read_value_option(text); }, {"--value " + text, refused.second});
  }
}

}  // namespace
}  // namespace kelvane
