// Failures by kind: one of each layer's failures, made as the run makes
// them, is of the kind it belongs to and carries what it names as fields,
// not only in its message.
#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "command_line.h"
#include "connection.h"
#include "connection_string.h"
#include "control_text.h"
#include "database_errors.h"
#include "errors.h"
#include "field.h"
#include "file_plan.h"
#include "file_rewrite.h"
#include "manifest_json.h"
#include "parameter_values.h"
#include "params_tables.h"
#include "restore_run.h"
#include "rewrite_waits.h"
#include "run_selection.h"
#include "scratch_dir.h"
#include "sha256.h"

namespace kelvane {
namespace {

// The kind of `error` and the fields it carries, as one line.
std::string kind_and_fields(const std::exception_ptr& error) {
  // The first handler that matches takes the error, so std::exception has to stay last: placed
  // earlier it would take the errors derived from it, and their fields would never be read.
  try {
    std::rethrow_exception(error);
  } catch (const OptionError& option) {
    return "option " + option.option();
  } catch (const DatabaseError& database) {
    // Both names are quoted so that an empty one still shows: a RunSelection failure knows its
    // table but no database and reads database "" table "plan".
    return "database \"" + database.database() + "\" table \"" + database.table() + "\"";
  } catch (const RowError& row) {
    // A row failure raised without a place keeps an empty file and zeros, so a Field that is no
    // integer gives "row :0:0".
    return "row " + row.file().string() + ":" + std::to_string(row.line()) + ":" + std::to_string(row.item());
  } catch (const FileError& file) {
    // The code is the system's error number where a system call failed, such as 2 for a file that
    // does not exist. The cases that fail on content or on a missing backup expect 0.
    return "file " + file.path().string() + " code " + std::to_string(file.code());
  } catch (const StopError&) {
    return "stop";
  } catch (const std::exception& other) {
    // An error outside the kinds still yields a line, so the comparison fails showing its text
    // instead of ending the test.
    return std::string("of no kind: ") + other.what();
  }
}

// An exception_ptr cannot be read directly, so the error is thrown again to reach its text.
// `error` must not be null, because rethrowing a null pointer is undefined.
std::string message_of(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& thrown) {
    return thrown.what();
  }
}

// Runs `call` and keeps what it throws with its full type, so that one error can be examined
// several times. A call that returns normally gives null, which the caller has to test for.
template <typename Call>
std::exception_ptr thrown_by(Call call) {
  try {
    call();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// read_command_line hands its failure back in `refusal` instead of throwing it, so these cases
// need no thrown_by.
std::exception_ptr refusal_of(const std::vector<std::string>& arguments) {
  return read_command_line(arguments).refusal;
}

TEST(ErrorKinds, EachFailureIsOfItsKindAndCarriesWhatItNames) {
  testing::ScratchDir dir;
  const std::string par = dir.write("p.par", "a 1\n");
  const std::string not_json = dir.write("m.json", "x");
  Connection access(system_files());
  access.set_connection_string(build_connection_string(testing::kParamsMdb));
  access.Open();
  // A pause of zero keeps file_update from slowing the test.
  SleepWaits waits(std::chrono::milliseconds(0));
  const std::vector<LineChange> far_row = {{1, 1, u"9"}};

  // The errors are made while this table is being filled, before the loop starts. A case that
  // throws nothing is stored as null and noticed only in the loop.
  const struct {
    const char* name;
    std::exception_ptr error;
    std::string kind;     // and fields
    std::string message;  // a part of it
  } cases[] = {
      {"a bad T=", refusal_of({"T=abc"}), "option T=", "\"abc\" is not a valid pause"},
      {"a bad option value", refusal_of({"--backup=second"}), "option --backup",
       "--backup: \"second\" is not first or each"},
      {"an unknown option", refusal_of({"--dryrun"}), "option --dryrun", "did you mean --dry-run?"},
      {"-C without its folder", refusal_of({"-C"}), "option -C", "-C needs a folder"},
      {"--from without -C", refusal_of({"--from=model", "GO"}), "option --from", "--from needs -C DIR"},
      {"a bad --value", thrown_by([] { read_value_option("x"); }), "option --value", "give NAME=VALUE"},
      {"a table the database lacks", thrown_by([&] { access.provider().read_table("nosuch"); }),
       "database \"" + testing::kParamsMdb + "\" table \"nosuch\"", "table \"nosuch\" not found"},
      {"--run for a table of one run", thrown_by([] { RunSelection("plan", false, "7"); }),
       "database \"\" table \"plan\"", "has no run column"},
      {"a line that is no number", thrown_by([] { Field("line", Value{std::string("x")}).AsInteger(); }),
       "row :0:0", "column \"line\": \"x\" is not an integer"},
      {"an item the line lacks",
       thrown_by([&] {
         file_update(system_files(), par, 1, 5, u"9", num_chars, waits);
       }),
       "row " + par + ":1:5", "has no item 5"},
      {"a text breaking its line", thrown_by([] { check_row_text("p.par", 2, 3, u"a\nb"); }), "row p.par:2:3",
       "holds a line feed"},
      {"a parameter file not there",
       thrown_by([&] {
         plan_file(system_files(), dir.file("nosuch.par"), far_row, num_chars);
       }),
       "file " + dir.file("nosuch.par") + " code 2", "nosuch.par"},
      {"a manifest that is none", thrown_by([&] { read_manifest_summary(not_json, system_files()); }),
       "file " + not_json + " code 0", "is not a manifest"},
      {"files not restored", thrown_by([] { check_restored({{"a.par", "no backup"}}); }), "file  code 0",
       "no backup"},
      {"a stop while hashing",
       thrown_by([&] { file_sha256(system_files(), par, "parameter file", [] { return true; }); }), "stop",
       "stopped while hashing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // ASSERT and not EXPECT: the two helpers below rethrow the pointer, which must not be null. A
    // failure here ends the test, leaving the later cases unchecked.
    ASSERT_TRUE(c.error) << "nothing thrown";
    EXPECT_EQ(kind_and_fields(c.error), c.kind);
    // Only a part of the message is compared, while the kind and fields above must match whole.
    EXPECT_NE(message_of(c.error).find(c.message), std::string::npos) << message_of(c.error);
  }
}

// The check and a restore list their problems whatever their kind; the list
// is what the error report shows.
TEST(ErrorKinds, AListOfProblemsIsTheSameInAnyKind) {
  const std::exception_ptr restore = thrown_by([] { check_restored({{"a.par", "a: gone"}, {"b.par", "b: gone"}}); });
  // Only ProblemList is caught, so an error of another type leaves the test body and fails the
  // test.
  try {
    std::rethrow_exception(restore);
  } catch (const ProblemList& list) {
    EXPECT_EQ(list.problems(), (std::vector<std::string>{"a: gone", "b: gone"}));
    EXPECT_EQ(list.message(), message_of(restore));
  }
  // The same error caught above as a ProblemList must also be found as a FileError, so its list
  // does not hide its kind. A null pointer holds no kind.
  EXPECT_TRUE(holds_error<FileError>(restore));
  EXPECT_FALSE(holds_error<RowError>(restore));
  EXPECT_FALSE(holds_error<FileError>(nullptr));
}

}  // namespace
}  // namespace kelvane
