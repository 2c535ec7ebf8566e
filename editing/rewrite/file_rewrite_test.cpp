// The rewrite of whole files: bytes in, bytes out, and what is left on disk
// when it fails.
#include "file_rewrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "edit_errors.h"
#include "file_errors.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

using testing::read_bytes;
using testing::ScratchDir;
using testing::write_bytes;

// Records the waits, and runs `during_wait` in the pacing wait, when the new
// content is complete and the rename is still to come.
class RecordingWaits : public RewriteWaits {
 public:
  void let_events_run() override { calls.push_back("events"); }
  // The tick is recorded before the hook runs, so it is in the list even if the hook throws.
  void wait_pacing_tick() override {
    calls.push_back("tick");
    // Calling an empty std::function throws, and most tests set no hook.
    if (during_wait) during_wait();
  }

  // Nothing clears this between the cases of a test, so one check after the loop covers them all.
  std::vector<std::string> calls;
  std::function<void()> during_wait;
};

class FileUpdateTest : public ::testing::Test {
 protected:
  // Uses the default code page, Windows-1252, and default options. Tests that need another name or
  // other options call file_update themselves.
  void update(std::int32_t line, std::int32_t item, std::u16string_view text) {
    file_update(system_files(), file_.string(), line, item, text, num_chars, waits_);
  }

  // A set, because a directory is listed in no particular order. Folders and links count as names
  // too, and what lies inside a subfolder does not.
  std::set<std::string> names_in(const std::filesystem::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.insert(entry.path().filename().string());
    return names;
  }

  ScratchDir dir_;
  std::filesystem::path file_ = dir_ / "para.txt";
  // Not a name the rewrite needs: one test puts other things here to show that they survive.
  std::filesystem::path temporary_ = dir_ / "newpara.txt";
  RecordingWaits waits_;
};

// Every byte but LF: a CR that no LF follows and a Ctrl+Z are bytes of their line.
std::string all_bytes_but_lf() {
  std::string bytes;
  // The counter is an int because an unsigned char would wrap at 255 and never end the loop.
  // Leaving out LF shifts what follows: a byte above 0x0A stands at its value less one, so '-'
  // (0x2D) is at index 0x2C, which is where the case around the edited item replaces two bytes.
  for (int b = 0; b < 256; ++b)
    if (b != '\n') bytes += static_cast<char>(b);
  return bytes;
}

TEST_F(FileUpdateTest, ReadsAndWritesByTheTextRules) {
  const struct {
    const char* name;
    std::string before;
    std::int32_t line;
    std::int32_t item;
    // Characters are converted one by one: of a minus sign U+2212, an e acute and a 5, only the
    // first is missing from Windows-1252, giving "?", E9 and "5".
    std::u16string text;
    std::string after;
  } cases[] = {
      {"middle line", "a 1\r\nb 2 3\r\nc 4\r\n", 2, 2, u"9.5", "a 1\r\nb 2 9.5\r\nc 4\r\n"},
      {"LF only", "a 1\nb 2\nc 3\n", 1, 1, u"9", "a 9\nb 2\nc 3\n"},
      {"last line without line end", "a 1\r\nb 2", 1, 1, u"9", "a 9\r\nb 2"},
      {"last line without line end, edited", "a 1\r\nb 2", 2, 1, u"9", "a 1\r\nb 9"},
      {"mixed line ends stay mixed", "a 1\nb 2\r\nc 3\n", 2, 1, u"9", "a 1\nb 9\r\nc 3\n"},
      {"CR alone ends the lines of a file without LF", "a 1\rb 2\rc 3\r", 2, 1, u"9",
       "a 1\rb 9\rc 3\r"},
      {"edit the last line", "a 1\r\nb 2\r\n", 2, 1, u"9", "a 1\r\nb 9\r\n"},
      {"line 0 is line 1", "1\r\n2\r\n", 0, 1, u"9", "9\r\n2\r\n"},
      {"negative line is line 1", "1\r\n2\r\n", -7, 1, u"9", "9\r\n2\r\n"},
      {"a CR inside a line separates numbers", "a 1\r2 3\nx\ry\r\n", 1, 2, u"9",
       "a 1\r9 3\nx\ry\r\n"},
      {"Ctrl+Z starting a later line is a byte of it", "1\r\n2\r\n\x1A" "3\r\n4\r\n", 1, 1, u"9",
       "9\r\n2\r\n\x1A" "3\r\n4\r\n"},
      {"Ctrl+Z inside a line", "1\r\nab\x1A" "cd\r\n", 1, 1, u"9", "9\r\nab\x1A" "cd\r\n"},
      {"Ctrl+Z inside the edited line separates numbers", "1 2\x1A" "3\r\n", 1, 3, u"9",
       "1 2\x1A" "9\r\n"},
      {"Ctrl+Z starting the edited line", "1\r\n\x1A" "2\r\n", 2, 1, u"9", "1\r\n\x1A" "9\r\n"},
      {"BOM bytes are text", "\xEF\xBB\xBF" "1 2\r\n", 1, 1, u"9", "\xEF\xBB\xBF" "9 2\r\n"},
      {"every byte of an unchanged line", "1\r\n" + all_bytes_but_lf() + "\r\n", 1, 1,
       u"9", "9\r\n" + all_bytes_but_lf() + "\r\n"},
      {"every byte around the edited item", all_bytes_but_lf() + "\n", 1, 1, u"X",
       all_bytes_but_lf().replace(0x2D - 1, 2, "X") + "\n"},  // "-." is item 1
      {"new text outside the code page", "1\r\n", 1, 1, u"\u2212\u00E95", "?\xE9" "5\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(file_, c.before);
    update(c.line, c.item, c.text);
    EXPECT_EQ(read_bytes(file_), c.after);
    // A new file left under its temporary name would show up here.
    EXPECT_EQ(names_in(dir_.path()), std::set<std::string>{"para.txt"});
  }
}

TEST_F(FileUpdateTest, MissingItemLeavesTheFileAsItWas) {
  const struct {
    const char* name;
    std::string content;
    std::int32_t line;
    std::int32_t item;
    std::int32_t reported_line;
  } cases[] = {
      {"empty line", "1\r\n\r\n3\r\n", 2, 1, 2},
      {"line without a number", "1\r\nabc\r\n", 2, 1, 2},
      {"item 0", "1 2\r\n", 1, 0, 1},
      {"item past the last", "1 2\r\n", 0, 3, 1},
      {"line past the end", "1\r\n2\r\n", 4, 1, 4},
      {"line past the end of a huge count", "1\r\n", INT32_MAX, 1, INT32_MAX},
      {"empty file", "", 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(file_, c.content);
    try {
      update(c.line, c.item, u"9");
      // Reached only if the update returned without throwing.
      ADD_FAILURE() << "no error";
    } catch (const MissingItemError& error) {
      EXPECT_EQ(error.path(), file_);
      EXPECT_EQ(error.line(), c.reported_line);
      EXPECT_EQ(error.item(), c.item);
      EXPECT_NE(std::string(error.what()).find(file_.string()), std::string::npos);
    }
    EXPECT_EQ(read_bytes(file_), c.content);
    // The new file already exists when the item is found missing, because it is created before the
    // content is written, so the error path has to remove it.
    EXPECT_EQ(names_in(dir_.path()), std::set<std::string>{"para.txt"});
  }
  // The content is written before the waits, so a row that fails never gets as far as either of
  // them.
  EXPECT_TRUE(waits_.calls.empty());
}

TEST_F(FileUpdateTest, MissingFileIsErrorTwoAndLeavesNothing) {
  // The empty name must fail in the same way as a name with no file behind it.
  for (const std::string& name : {file_.string(), std::string()}) {
    SCOPED_TRACE(name);
    try {
      file_update(system_files(), name, 1, 1, u"9", num_chars, waits_);
      ADD_FAILURE() << "no error";
    } catch (const FileIoError& error) {
      // ENOENT, the system's number for a missing file.
      EXPECT_EQ(error.code(), 2);
      EXPECT_EQ(error.path(), name);
      EXPECT_EQ(std::string(error.what()),
                "cannot open parameter file \"" + name + "\": No such file or directory");
    }
  }
  EXPECT_TRUE(names_in(dir_.path()).empty());
}

TEST_F(FileUpdateTest, FilesOfAnyNameBesideItAreNeverTouched) {
  // Once the rewrite wrote to "new" + the name, and removed what was there.
  write_bytes(dir_ / "other.txt", "keep me");
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  } cases[] = {
      {"a user's file", [](const auto& path) { write_bytes(path, "the user's own"); }},
      {"a folder", [](const auto& path) { std::filesystem::create_directories(path / "inside"); }},
      {"a link", [&](const auto& path) { std::filesystem::create_symlink(dir_ / "other.txt", path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The round before left a 9 here, which would hide an update that did nothing.
    write_bytes(file_, "1\r\n");
    c.make(temporary_);
    // Taken after the extra entry is made, so the comparison below catches both a leftover and a
    // removal.
    const std::set<std::string> before = names_in(dir_.path());
    update(1, 1, u"9");
    EXPECT_EQ(read_bytes(file_), "9\r\n");
    EXPECT_EQ(names_in(dir_.path()), before);
    // The link has to be asked about first: is_regular_file follows links and would take this one
    // for the user's file.
    if (std::filesystem::is_symlink(temporary_)) {
      EXPECT_EQ(read_bytes(dir_ / "other.txt"), "keep me");
    } else if (std::filesystem::is_regular_file(temporary_)) {
      EXPECT_EQ(read_bytes(temporary_), "the user's own");
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(temporary_ / "inside"));
    }
    // Frees the name for the next case, as create_symlink fails on a name in use. It removes a
    // folder with its contents, but of a link only the link.
    std::filesystem::remove_all(temporary_);
  }
}

TEST_F(FileUpdateTest, LongestNameTheSystemAllowsCanBeRewritten) {
  // The new file's name is short and of its own, so it sets no limit.
  file_ = dir_ / std::string(255, 'p');
  write_bytes(file_, "1\r\n");
  update(1, 1, u"9");
  EXPECT_EQ(read_bytes(file_), "9\r\n");
  EXPECT_EQ(names_in(dir_.path()), std::set<std::string>{file_.filename().string()});
}

TEST_F(FileUpdateTest, NewFileIsCompleteBeforeTheRenameAndLeavesNoName) {
  const std::filesystem::path folder = dir_ / "sub";
  std::filesystem::create_directory(folder);
  file_ = folder / "para.txt";
  write_bytes(file_, "1\r\n2\n");
  // Runs when the new content is written but not yet in place, so a reader at this moment must
  // still find the old bytes.
  waits_.during_wait = [&] { EXPECT_EQ(read_bytes(file_), "1\r\n2\n"); };
  update(2, 1, u"9");
  EXPECT_EQ(waits_.calls, (std::vector<std::string>{"events", "tick"}));
  EXPECT_EQ(read_bytes(file_), "1\r\n9\n");
  EXPECT_EQ(names_in(folder), std::set<std::string>{"para.txt"});
}

TEST_F(FileUpdateTest, BackslashSeparatesFolders) {
  std::filesystem::create_directories(dir_ / "sub" / "deeper");
  write_bytes(dir_ / "sub" / "deeper" / "para2.txt", "1\r\n");
  // To the system a backslash is an ordinary character of a name, so this path opens only if the
  // rewrite turns it into a separator first. Both kinds are mixed on purpose.
  file_update(system_files(), dir_.path().string() + "\\sub\\deeper/para2.txt", 1, 1, u"9", num_chars, waits_);
  EXPECT_EQ(read_bytes(dir_ / "sub" / "deeper" / "para2.txt"), "9\r\n");
}

TEST_F(FileUpdateTest, KeepsPermissionsAndOwner) {
  // A file without write bits is refused (rewrite_checks_test.cpp).
  for (const mode_t mode : {0640, 0600, 0755}) {
    SCOPED_TRACE(mode);
    write_bytes(file_, "1\r\n");
    ASSERT_EQ(::chmod(file_.c_str(), mode), 0);
    // Only a privileged process can hand a file to another owner.
    const bool as_root = ::geteuid() == 0;
    // Without privilege the owner is neither changed nor checked, and the test covers the mode
    // alone.
    if (as_root) {
      ASSERT_EQ(::chown(file_.c_str(), 1234, 5678), 0);
    }
    update(1, 1, u"9");
    struct stat status {};
    ASSERT_EQ(::stat(file_.c_str(), &status), 0);
    // The mask takes in the set-user-ID, set-group-ID and sticky bits, so a new file that gained
    // one of them fails as well.
    EXPECT_EQ(status.st_mode & 07777, mode);
    if (as_root) {
      EXPECT_EQ(status.st_uid, 1234u);
      EXPECT_EQ(status.st_gid, 5678u);
    }
    EXPECT_EQ(read_bytes(file_), "9\r\n");
    // Lets the next mode start from a fresh file instead of one that carries this round's mode and
    // owner.
    std::filesystem::remove(file_);
  }
}

TEST_F(FileUpdateTest, FailedRenameLeavesNothingBehindAndSaysSo) {
  write_bytes(file_, "1\r\n");
  // A folder of the file's name, with something in it, cannot be renamed over.
  waits_.during_wait = [&] {
    std::filesystem::remove(file_);
    std::filesystem::create_directories(file_ / "inside");
  };
  try {
    update(1, 1, u"9");
    ADD_FAILURE() << "no error";
  } catch (const FileIoError& error) {
    // Any error number will do; the test does not depend on which one the rename gives.
    EXPECT_NE(error.code(), 0);
    EXPECT_EQ(error.path(), file_);
    const std::string message = error.what();
    // rfind with position 0 looks only at the start, so this is a prefix test and leaves the
    // system's own wording after it open.
    EXPECT_EQ(message.rfind("cannot replace the parameter file \"" + file_.string() + "\"", 0), 0u)
        << message;
  }
  // The name is now that of the folder made during the wait; the new file must be gone.
  EXPECT_EQ(names_in(dir_.path()), std::set<std::string>{"para.txt"});
}

TEST_F(FileUpdateTest, LinkIsReplacedByAFileOfItsOwnUnlessFollowed) {
  // A run folder of links to a shared template: writing through the link
  // would change the template and every run that shares it.
  std::filesystem::create_directory(dir_ / "template");
  const std::filesystem::path target = dir_ / "template" / "para.txt";
  for (const bool follow : {false, true}) {
    SCOPED_TRACE(follow ? "--follow-symlinks" : "default");
    write_bytes(target, "1\r\n");
    ::chmod(target.c_str(), 0640);
    // In the second round this is the plain file that replaced the link. In the first there is
    // nothing to remove, which is no error.
    std::filesystem::remove(file_);
    std::filesystem::create_symlink(target, file_);
    RewriteOptions options;
    options.follow_symlinks = follow;
    file_update(system_files(), file_.string(), 1, 1, u"9", num_chars, waits_, CodePage::windows_1252(), options);
    EXPECT_EQ(std::filesystem::is_symlink(file_), follow);
    EXPECT_EQ(read_bytes(file_), "9\r\n");
    // The target alone tells the two modes apart by content, since reading through the name gives
    // the new bytes either way.
    EXPECT_EQ(read_bytes(target), follow ? "9\r\n" : "1\r\n");
    struct stat status {};
    // stat follows a link, so this is the target's mode when followed and the new file's own when
    // not.
    ASSERT_EQ(::stat(file_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);  // the target's mode, also for the new file
    // The new file is made beside the target when following and beside the link when not, so a
    // leftover could be in either folder.
    EXPECT_EQ(names_in(dir_ / "template"), std::set<std::string>{"para.txt"});
    EXPECT_EQ(names_in(dir_.path()), (std::set<std::string>{"para.txt", "template"}));
  }
}

}  // namespace
}  // namespace kelvane
