// The manifest: the rows' digest, the JSON's layout, a whole run's manifest
// read back, and --verify's check of the files against it.
#include "manifest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "expect_error.h"
#include "file_bytes.h"
#include "manifest_error.h"
#include "manifest_json.h"
#include "manifest_verify.h"
#include "name_bytes.h"
#include "plan_check_error.h"
#include "run_test_kit.h"
#include "scratch_dir.h"
#include "sha256.h"
#include "utf.h"

namespace kelvane {
namespace {

using testing::read_bytes;
using testing::ScratchDir;
using testing::write_bytes;

FileRows file_rows(std::string fname, std::vector<ChangeRow> rows) {
  return {std::move(fname), std::move(rows), ""};
}

// The rows the digest tests vary, and whose digest sample_manifest records. The read-back test
// compares against that digest, so a change here moves both sides together.
const std::vector<FileRows> kRows = {file_rows("crop.par", {{2, 1, "9.5"}, {3, 2, "0.4"}}), file_rows("soil.par", {{4, 1, "0.3"}})};

TEST(RowsDigestTest, TheSameRowsGiveTheSameDigestAndAnyChangeAnother) {
  const std::string digest = rows_digest(kRows);
  // SHA-256 gives 32 bytes, written as two hex digits each. The next check also refuses capitals,
  // since digests are compared as texts.
  EXPECT_EQ(digest.size(), 64U);
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
  EXPECT_EQ(rows_digest(kRows), digest);

  struct Case {
    const char* change;
    std::vector<FileRows> rows;
  };
  // Each case departs from kRows in the one respect its label names. In "field bounds" the plain
  // joins are equal: 2, 1, 9.5, 3, 2, 0.4 and 2, 1, 9.53, 2, 0, .4 both run together as
  // 219.5320.4, so only a digest that marks where a field ends tells them apart.
  const std::vector<Case> cases = {
      {"cntnt", {file_rows("crop.par", {{2, 1, "9.6"}, {3, 2, "0.4"}}), file_rows("soil.par", {{4, 1, "0.3"}})}},
      {"line", {file_rows("crop.par", {{1, 1, "9.5"}, {3, 2, "0.4"}}), file_rows("soil.par", {{4, 1, "0.3"}})}},
      {"item", {file_rows("crop.par", {{2, 2, "9.5"}, {3, 2, "0.4"}}), file_rows("soil.par", {{4, 1, "0.3"}})}},
      {"fname", {file_rows("Crop.par", {{2, 1, "9.5"}, {3, 2, "0.4"}}), file_rows("soil.par", {{4, 1, "0.3"}})}},
      {"row order", {file_rows("crop.par", {{3, 2, "0.4"}, {2, 1, "9.5"}}), file_rows("soil.par", {{4, 1, "0.3"}})}},
      {"a row less", {file_rows("crop.par", {{2, 1, "9.5"}}), file_rows("soil.par", {{4, 1, "0.3"}})}},
      // A text that would run into the next field if fields were only joined.
      {"field bounds", {file_rows("crop.par", {{2, 1, "9.53"}, {2, 0, ".4"}}), file_rows("soil.par", {{4, 1, "0.3"}})}},
      {"row moved to another file", {file_rows("crop.par", {{2, 1, "9.5"}}), file_rows("soil.par", {{3, 2, "0.4"}, {4, 1, "0.3"}})}},
  };
  for (const Case& c : cases) EXPECT_NE(rows_digest(c.rows), digest) << c.change;
  // A run of no rows has a digest of its own, which the verify tests below use to recognise such a
  // run.
  EXPECT_NE(rows_digest({}), digest);

  // The same rows however the table lists its files, and under any spelling
  // of their names, are the same rows: a run folder is found done.
  const std::vector<Case> same = {
      {"file order", {file_rows("soil.par", {{4, 1, "0.3"}}), file_rows("crop.par", {{2, 1, "9.5"}, {3, 2, "0.4"}})}},
      {"./ before a name", {file_rows("./crop.par", {{2, 1, "9.5"}, {3, 2, "0.4"}}), file_rows("soil.par", {{4, 1, "0.3"}})}},
      {"both", {file_rows("./soil.par", {{4, 1, "0.3"}}), file_rows("crop.par", {{2, 1, "9.5"}, {3, 2, "0.4"}})}},
  };
  for (const Case& c : same) EXPECT_EQ(rows_digest(c.rows), digest) << c.change;
  // On POSIX std::filesystem takes a backslash as an ordinary character of a name, so lexical
  // normalising alone would leave these two names different. The digest has to treat both
  // separators alike.
  EXPECT_EQ(rows_digest({file_rows("sub\\a.par", {{1, 1, "2"}})}), rows_digest({file_rows("sub/a.par", {{1, 1, "2"}})}));
}

// Every order of the same files gives one digest.
TEST(RowsDigestTest, AnyOrderOfTheFilesGivesOneDigest) {
  std::vector<FileRows> files;
  files.reserve(6);
  // Name, line and text all differ from file to file, so a digest that depended on the order of
  // the list would change with it.
  for (int i = 0; i < 6; ++i) files.push_back(file_rows("f" + std::to_string(i) + ".par", {{i + 1, 1, std::to_string(i)}}));
  const std::string digest = rows_digest(files);
  // next_permutation steps upwards through the orders and returns false after the last one, so it
  // visits all of them only from the sorted start. The comparison here must be the same as the one
  // in the loop.
  std::sort(files.begin(), files.end(), [](const FileRows& a, const FileRows& b) { return a.fname < b.fname; });
  int orders = 0;
  do {
    // An assertion that ends the test, so that a broken digest reports one failure and not
    // hundreds.
    ASSERT_EQ(rows_digest(files), digest);
    ++orders;
  } while (std::next_permutation(files.begin(), files.end(),
                                 [](const FileRows& a, const FileRows& b) { return a.fname < b.fname; }));
  // Six distinct names have 6! = 720 orders. The count shows that the loop went through all of
  // them and did not end early.
  EXPECT_EQ(orders, 720);
}

// The digests of the empty text and of "abc" are the well-known test values of SHA-256, so they
// check the hash itself and not just that it agrees with itself.
TEST(Sha256Test, KnownDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  ScratchDir dir;
  // Larger than one read, so the pieces must add up.
  const std::string big((std::size_t{1} << 20) + 7, 'x');
  // The content is 1 MiB and 7 bytes, so it does not end on a 64-byte block of the hash, and the
  // last piece is a short one.
  EXPECT_EQ(file_sha256(system_files(), dir.write("big", big), "file"), sha256_hex(big));
  // A file that is not there gives no digest and no error. The recorder passes that on as "no file
  // was there", which the manifest writes as null.
  EXPECT_EQ(file_sha256(system_files(), dir / "none", "file"), std::nullopt);
}

// A manifest made by hand, with one file in each of two states: crop.par applied, with both
// digests, and soil.par not reached, with none. The digests are those of the texts "before" and
// "after", so a crop.par holding exactly "after" matches this manifest.
Manifest sample_manifest() {
  Manifest manifest;
  manifest.version = "1.0.0.0";
  manifest.arguments = {"DB=plan.sqlite", "CL=plan", "--run=7", "GO"};
  manifest.table = {"/data/plan.sqlite", "plan", "7", rows_digest(kRows)};
  // A row's record reads line, item, old text, new text, status and a last text left empty here.
  // The old text 8.0 comes out under the key "old".
  FileRecord crop{"crop.par", "", {{2, 1, "8.0", "9.5", RowStatus::kApplied, ""}}};
  FileRecord soil{"soil.par", "", {{4, 1, "", "0.3", RowStatus::kNotReached, ""}}};
  manifest.files = {{crop, sha256_hex("before"), sha256_hex("after")}, {soil, std::nullopt, std::nullopt}};
  return manifest;
}

// Every object's keys, in the order the text has them.
void expect_keys_sorted(const nlohmann::json& json, const std::string& where) {
  if (json.is_array())
    for (const nlohmann::json& item : json) expect_keys_sorted(item, where + "[]");
  if (!json.is_object()) return;
  std::string previous;
  for (const auto& [key, value] : json.items()) {
    EXPECT_LT(previous, key) << where;
    previous = key;
    std::string inner = where;
    inner.append(".").append(key);
    expect_keys_sorted(value, inner);
  }
}

TEST(ManifestTextTest, KeysSortedOneItemPerLineAndTheSameTextEachTime) {
  const std::string text = manifest_text(sample_manifest());
  // The two manifests are built separately, so equal texts show that the output depends on the
  // content alone, with no time or address in it.
  EXPECT_EQ(manifest_text(sample_manifest()), text);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // Parsed into an order-keeping object, the keys come out as the text has them.
  expect_keys_sorted(nlohmann::ordered_json::parse(text), "manifest");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::size_t quotes = 0;
    // Counts a closing quote followed by a colon, which is how a key ends. A line such as "run":
    // "7" counts one and a bare array item counts none, so two on one line would mean two items
    // share it. The sample holds no text that contains this pair itself.
    for (std::size_t at = line.find("\":"); at != std::string::npos; at = line.find("\":", at + 1)) ++quotes;
    EXPECT_LE(quotes, 1U) << line;
  }
  const nlohmann::json json = nlohmann::json::parse(text);
  EXPECT_EQ(json["table"]["run"], "7");
  EXPECT_EQ(json["files"][0]["outcome"], "applied");
  EXPECT_EQ(json["files"][1]["outcome"], "not reached");
  // A digest that is not there is written as null, not left out. For after_sha256 the reader
  // relies on that: a file without the key clears files_whole, while null counts as recorded.
  EXPECT_TRUE(json["files"][1]["before_sha256"].is_null());
  EXPECT_EQ(json["files"][0]["rows"][0]["old"], "8.0");
}

TEST(ManifestTextTest, NamesAndArgumentsThatAreNotUtf8AreWrittenNotRefused) {
  Manifest manifest = sample_manifest();
  // The byte E4 followed by "n" is no UTF-8 sequence, and neither is F6 followed by "p" below.
  // Each such byte must come out as one U+FFFD, the bytes EF BF BD, with the text around it kept.
  manifest.arguments.push_back("DB=pl\xe4n.sqlite");
  manifest.files[0].record.fname = "cr\xf6p%.par";
  const nlohmann::json json = nlohmann::json::parse(manifest_text(manifest));
  EXPECT_EQ(json["arguments"].back(), "DB=pl\xef\xbf\xbdn.sqlite");
  EXPECT_EQ(json["files"][0]["fname"], "cr\xef\xbf\xbdp%.par");
  // The bytes, for --verify to find the file by.
  EXPECT_EQ(json["files"][0]["fname_bytes"], "cr%F6p%25.par");
  // The second key stands only beside a name that needs it; soil.par is plain UTF-8.
  EXPECT_FALSE(json["files"][1].contains("fname_bytes"));
  // Every other name too: the arguments (each, where any is not UTF-8) and the table's file.
  manifest.table.path = "pl\xe4n.sqlite";
  const nlohmann::json all = nlohmann::json::parse(manifest_text(manifest));
  EXPECT_EQ(all["arguments_bytes"].back(), "DB=pl%E4n.sqlite");
  // One argument that is not UTF-8 brings in the whole second list, also for the arguments that
  // are, so that an index means the same argument in both lists.
  EXPECT_EQ(all["arguments_bytes"].size(), all["arguments"].size());
  // names_at and name_at must give back the original bytes, not the text with U+FFFD in it.
  EXPECT_EQ(names_at(all, "arguments"), manifest.arguments);
  EXPECT_EQ(name_at(all["table"], "path"), "pl\xe4n.sqlite");
  EXPECT_FALSE(all["table"].contains("name_bytes"));
}

// Names of every kind come back as the bytes they were.
TEST(ManifestTextTest, NameBytesRoundTrip) {
  // Valid names stand beside the ways a name can fail to be UTF-8: a stray byte, a sequence cut
  // off at the end, an encoded surrogate, a code point past the last one and an overlong slash.
  // The name with a NUL gives its length, 3 + 1 + 6 = 10, because a plain literal would end at the
  // NUL.
  const std::string names[] = {"crop.par", "cr\xf6p.par", "100%.par", "\xff\xfe", "caf\xc3\xa9.par",
                               "half \xc3", "\xed\xa0\x80 surrogate", "\xf4\x90\x80\x80 past U+10FFFF",
                               "\xc0\xaf overlong", std::string("nul\0inside", 10)};
  for (const std::string& name : names) {
    const std::optional<std::string> escaped = escaped_name_bytes(name);
    // No escaped form means that the name is UTF-8 already. The converters give a second opinion:
    // a trip through UTF-16 returns the same bytes only for valid UTF-8. So "100%.par" has no
    // escaped form, although it holds a percent sign.
    EXPECT_EQ(!escaped.has_value(), utf16_to_utf8(utf8_to_utf16(name)) == name) << name;
    if (escaped) {
      EXPECT_EQ(name_from_escaped_bytes(*escaped), name) << name;
    }
  }
  // A percent sign needs two hex digits after it. The manifest reader clears files_whole on such a
  // name, so it does not go on with a wrong one.
  for (const char* malformed : {"%", "%4", "%4G", "a%zz"}) EXPECT_EQ(name_from_escaped_bytes(malformed), std::nullopt) << malformed;
}

TEST(ManifestFileTest, WrittenWholeAndReadBackForTheResumeCheck) {
  ScratchDir dir;
  const std::filesystem::path path = dir / "kelvane-run.json";
  // The target exists already, so the write has to replace it whole; nothing of the older text may
  // be left in it.
  write_bytes(path, "an older manifest");
  write_manifest(sample_manifest(), path, system_files());
  EXPECT_EQ(read_bytes(path), manifest_text(sample_manifest()));
  // Writing by rename needs a second file until the rename. None with "new" before the name may
  // remain once the write is done.
  EXPECT_FALSE(std::filesystem::exists(dir / "newkelvane-run.json"));

  const std::optional<ManifestRun> run = read_manifest_run(path, system_files());
  ASSERT_TRUE(run);
  EXPECT_EQ(run->run_id, "7");
  EXPECT_EQ(run->rows_sha256, rows_digest(kRows));

  Manifest without_run = sample_manifest();
  without_run.table.run_id.reset();
  write_manifest(without_run, path, system_files());
  // Two levels of optional are told apart here. The outer one holds a value because the manifest
  // could be read; the inner run_id is empty because the run selected none.
  ASSERT_TRUE(read_manifest_run(path, system_files()));
  EXPECT_EQ(read_manifest_run(path, system_files())->run_id, std::nullopt);
}

TEST(ManifestFileTest, WhatIsNoManifestRecordsNoRun) {
  ScratchDir dir;
  // The cases fail at different points. Some are not JSON or end too soon, the array parses but
  // its root is no object, and the others are objects without a usable digest: a number where the
  // digest belongs leaves rows_sha256 empty, just as a missing key does.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"empty", ""},
      {"not json", "kelvane"},
      {"cut short", "{\"table\": {\"rows_sha256\": \"ab"},
      {"no table", "{\"files\": []}"},
      {"no digest", "{\"table\": {\"run\": \"7\"}}"},
      {"a number for the digest", "{\"table\": {\"run\": null, \"rows_sha256\": 7}}"},
      {"an array", "[1, 2]"},
  };
  // The label doubles as the file's name. Nothing is thrown for these; the caller just learns of
  // no earlier run.
  for (const auto& [name, text] : cases) EXPECT_EQ(read_manifest_run(dir.write(name, text), system_files()), std::nullopt) << name;
  EXPECT_EQ(read_manifest_run(dir / "missing", system_files()), std::nullopt);
  EXPECT_EQ(read_manifest_run(dir.path(), system_files()), std::nullopt) << "a folder";
}

// A whole run with --manifest, then --verify's check of what it left.
class ManifestRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_bytes(dir_ / "crop.par", "header\n 365 1\n 0.75 0.40 12.0\n");
    write_bytes(dir_ / "soil.par", "header\n 3\n 0.30 0.12\n 0.28 0.10\n");
    write_change_table(dir_.file("plan.sqlite"),
                       {{"crop.par", 3, 1, "0.9"}, {"soil.par", 4, 1, "0.33"}, {"crop.par", 2, 1, "366"}});
  }

  ScratchDir dir_;
  // Has to follow dir_, whose path its initialiser uses. Members are made in the order they are
  // declared and destroyed in reverse, so dir_ outlives this one.
  InFolder in_folder_{dir_.file("")};
};

TEST_F(ManifestRunTest, RecordsEachFileBeforeAndAfterAndTheRowsRead) {
  // Read before the run, since the run rewrites the file and the old content is gone afterwards.
  const std::string crop_before = read_bytes("crop.par");
  FileRun run("plan.sqlite");
  run.request.manifest_path = "run.json";
  run.go();
  const nlohmann::json json = nlohmann::json::parse(read_bytes("run.json"));
  EXPECT_EQ(json["table"]["name"], "plan");
  // The request names the database relative to the current folder. The manifest has the whole
  // path, so that it names the same file wherever it is read.
  EXPECT_EQ(json["table"]["path"], (std::filesystem::current_path() / "plan.sqlite").string());
  EXPECT_EQ(json["table"]["rows_sha256"],
            rows_digest({file_rows("crop.par", {{2, 1, "366"}, {3, 1, "0.9"}}), file_rows("soil.par", {{4, 1, "0.33"}})}));
  ASSERT_EQ(json["files"].size(), 2U);
  EXPECT_EQ(json["files"][0]["before_sha256"], sha256_hex(crop_before));
  EXPECT_EQ(json["files"][0]["after_sha256"], sha256_hex(read_bytes("crop.par")));
  EXPECT_EQ(json["files"][0]["outcome"], "applied");
  EXPECT_EQ(json["files"][0]["rows"].size(), 2U);
  EXPECT_EQ(json["files"][1]["after_sha256"], sha256_hex(read_bytes("soil.par")));

  // Nothing touched the files since, so the digests taken at the end of the run must be those of
  // the files as they are now.
  const VerifyResult untouched = verify_manifest(system_files(), "run.json");
  EXPECT_EQ(untouched.files, 2U);
  EXPECT_TRUE(untouched.mismatches.empty());
}

TEST_F(ManifestRunTest, ARunTheCheckStopsHasItsManifestWithNothingChanged) {
  write_change_table(dir_.file("bad.sqlite"), {{"crop.par", 2, 1, "366"}, {"crop.par", 9, 1, "1"}});
  FileRun run("bad.sqlite");
  run.request.manifest_path = "run.json";
  testing::expect_throws_naming<PlanCheckError>([&] { run.go(); },
                                                {"nothing was changed", "crop.par:9:1: line 9: the file has 3 lines"});
  const nlohmann::json json = nlohmann::json::parse(read_bytes("run.json"));
  EXPECT_EQ(json["files"][0]["before_sha256"], json["files"][0]["after_sha256"]);
  EXPECT_EQ(json["files"][0]["outcome"], "failed");
}

TEST_F(ManifestRunTest, NoManifestWithoutTheOption) {
  FileRun run("plan.sqlite");
  run.go();
  // This test asks for no manifest, and manifest_targets adds this name only for a run that has a
  // template folder.
  EXPECT_FALSE(std::filesystem::exists("kelvane-run.json"));
}

TEST_F(ManifestRunTest, VerifyListsEveryFileThatNoLongerMatches) {
  FileRun run("plan.sqlite");
  run.request.manifest_path = "run.json";
  run.go();
  // One space more is enough: the digest covers the file's bytes, not the values in them.
  write_bytes("soil.par", read_bytes("soil.par") + " ");
  std::filesystem::remove("crop.par");
  const VerifyResult result = verify_manifest(system_files(), "run.json");
  // Ends the test on any other count, because the lines below index both entries. They come in the
  // order in which the manifest lists the files.
  ASSERT_EQ(result.mismatches.size(), 2U);
  EXPECT_EQ(mismatch_line(result.mismatches[0]), "crop.par: missing");
  EXPECT_EQ(mismatch_line(result.mismatches[1]), "soil.par: changed since the run");
}

TEST(VerifyManifestTest, AManifestThatCannotBeReadIsAnErrorNamingIt) {
  ScratchDir dir;
  // The empty lists are the subtle cases. An empty "files" is believed only beside the digest of
  // no rows; with another digest, or with none, the list contradicts the run or proves nothing,
  // and a check that compared nothing would look like a success.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"not json", "kelvane"},
      {"no files", "{\"table\": {}}"},
      {"a file without its digest", "{\"files\": [{\"fname\": \"crop.par\"}]}"},
      {"a file that is a number", "{\"files\": [7]}"},
      {"lists no file, though its run applied rows",
       "{\"table\": {\"run\": null, \"rows_sha256\": \"0a1b\"}, \"files\": []}"},
      {"lists no file", "{\"files\": []}"},
  };
  for (const auto& [name, text] : cases) {
    try {
      verify_manifest(system_files(), dir.write(name, text));
      ADD_FAILURE() << name << ": no error";
    } catch (const ManifestError& error) {
      // The label is the file's name, so finding it in the message shows that the error names the
      // manifest.
      EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    }
  }
  EXPECT_THROW(verify_manifest(system_files(), dir / "missing"), ManifestError);
  // A run of no rows records no file: nothing to compare, and no error.
  const std::string no_rows = "{\"table\": {\"run\": null, \"rows_sha256\": \"" + rows_digest({}) + "\"}, \"files\": []}";
  EXPECT_EQ(verify_manifest(system_files(), dir.write("no rows", no_rows)).files, 0U);
}

TEST(VerifyManifestTest, AFileTheRunLeftNoneOfIsAMismatchOnceItIsThere) {
  ScratchDir dir;
  const InFolder in_folder(dir.file(""));
  Manifest manifest = sample_manifest();
  // This is the content whose digest sample_manifest records for crop.par after the run. soil.par
  // is recorded with no digest and is not there, so that matches as well.
  write_bytes("crop.par", "after");
  write_manifest(manifest, "run.json", system_files());
  VerifyResult result = verify_manifest(system_files(), "run.json");
  EXPECT_TRUE(result.mismatches.empty());
  // With null recorded, whatever the file holds is a mismatch; there is no digest it could meet.
  write_bytes("soil.par", "new");
  result = verify_manifest(system_files(), "run.json");
  ASSERT_EQ(result.mismatches.size(), 1U);
  EXPECT_EQ(result.mismatches[0].fname, "soil.par");
}

// What --verify and the resume read: only a regular file, of at most the
// limit, and of it only what they need; nothing here blocks or grows.
TEST(ManifestFileTest, OnlyARegularFileOfBoundedSizeIsRead) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
  // Reading this would never end. The kind is taken from the file once it is open, behind the
  // link, so it is reported as a character device and not as a link.
  std::filesystem::create_symlink("/dev/zero", dir / "zero");
  std::filesystem::create_directory(dir / "folder");
  // Sparse: refused by its size before a byte of it is read.
  ASSERT_EQ(::truncate(dir.write("huge", "").c_str(), static_cast<off_t>(kManifestSizeLimit) + 1), 0);
  dir.write("deep", std::string(100000, '[') + std::string(100000, ']'));
  // The depth limit of 32 counts the outer object as well, so the 32nd bracket, the 33rd
  // container, is the one refused. Here the nesting starts inside "table", so it is met below a
  // proper root.
  dir.write("deep object", "{\"table\": " + std::string(50000, '[') + std::string(50000, ']') + "}");
  // As deep as the size allows: the parser must stop at the first level too
  // deep, or it keeps a frame for each of the 16 million.
  dir.write("16 MiB of [", std::string(kManifestSizeLimit, '['));
  // Each name goes through three readers: the resume check, which answers with nothing, and the
  // whole JSON and --verify, which both throw an error that says why. The last file is exactly as
  // big as allowed, so its size does not stop it and the depth limit has to.
  const struct {
    const char* name;
    const char* said;
  } cases[] = {
      {"fifo", "is not a regular file (it is a FIFO)"},
      {"zero", "is not a regular file (it is a character device)"},
      {"folder", "is not a regular file (it is a folder)"},
      {"huge", "more than the 16 MiB a manifest may have"},
      {"deep", "is not a manifest"},
      {"deep object", "nests deeper than a manifest does"},
      {"16 MiB of [", "is not a manifest (it nests deeper than a manifest does)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_manifest_run(dir / c.name, system_files()), std::nullopt);
    // The whole JSON, as the resume reads it.
    testing::expect_throws_naming<ManifestError>([&] { read_manifest_json(dir / c.name, system_files()); },
                                                 {c.name, c.said});
    try {
      verify_manifest(system_files(), dir / c.name);
      ADD_FAILURE() << "no error";
    } catch (const ManifestError& error) {
      EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
    }
  }
}

// The names of a manifest are anyone's words: nothing outside the folder is
// read, through a link neither, and nothing but regular files.
TEST(VerifyManifestTest, OnlyRegularFilesInsideTheFolderAreRead) {
  ScratchDir outside;
  ScratchDir dir;
  const InFolder in_folder(dir.file(""));
  outside.write("secret.par", "s 1\n");
  write_bytes("crop.par", "c 1\n");
  std::filesystem::create_directory("sub");
  std::filesystem::create_symlink(outside / "secret.par", "link-out");
  std::filesystem::create_symlink(outside.path(), "folder-out");
  std::filesystem::create_symlink("/dev/zero", "zero");
  std::filesystem::create_symlink(dir / "crop.par", "link-in");
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  // The true digest of the file outside. Were that file read after all, it would match and no
  // mismatch would be listed, so the test cannot pass by a mere difference in digest.
  const std::string secret = sha256_hex("s 1\n");
  const std::string leads_out = "not read: the name leads out of the folder --verify checks (it reads only names inside it)";
  const std::string link_out = "not read: a symbolic link on its way leads out of the folder --verify checks";
  // A name is judged first as it is written: "sub/../../x.par" comes to "../x.par" and leads out,
  // while "./sub/../crop.par" comes to "crop.par" and is fine. Then links are followed: "zero" is
  // refused as leading out of the folder, not as a device, and "link-in" stays inside and is read.
  const struct {
    std::string fname;
    std::string digest;
    std::string problem;  // empty: matches
  } cases[] = {
      {outside.file("secret.par"), secret, leads_out},
      {"/etc/hostname", secret, leads_out},
      {"../" + outside.path().filename().string() + "/secret.par", secret, leads_out},
      {"sub/../../x.par", secret, leads_out},
      {"link-out", secret, link_out},
      {"folder-out/secret.par", secret, link_out},
      {"zero", secret, link_out},
      {"fifo", secret, "not read: it is a FIFO, not a regular file"},
      {"link-in", sha256_hex("c 1\n"), ""},
      {"./sub/../crop.par", sha256_hex("c 1\n"), ""},
  };
  nlohmann::json files = nlohmann::json::array();
  for (const auto& c : cases) files.push_back({{"fname", c.fname}, {"after_sha256", c.digest}});
  write_bytes("run.json", nlohmann::json{{"files", files}}.dump());
  const VerifyResult result = verify_manifest(system_files(), "run.json");
  // The count is of the files listed, including those that were refused unread.
  EXPECT_EQ(result.files, std::size(cases));
  std::map<std::string, std::string> found;
  for (const VerifyMismatch& mismatch : result.mismatches) found[mismatch.fname] = mismatch.problem;
  // Looking up a name that has no mismatch yields an empty text, which is what the matching cases
  // expect, so one loop checks both kinds.
  for (const auto& c : cases) EXPECT_EQ(found[c.fname], c.problem) << c.fname;
}

TEST(VerifyManifestTest, AStopEndsTheHashing) {
  ScratchDir dir;
  const InFolder in_folder(dir.file(""));
  write_bytes("crop.par", "c 1\n");
  write_bytes("run.json", R"({"files": [{"fname": "crop.par", "after_sha256": null}]})");
  // The stop comes out as its own exception, not as a ManifestError or a half-finished result that
  // could be taken for an answer.
  EXPECT_THROW(verify_manifest(system_files(), "run.json", [] { return true; }), HashingStopped);
  // The same manifest without a stop: it records no file, crop.par is there, so one mismatch is
  // found.
  EXPECT_EQ(verify_manifest(system_files(), "run.json", [] { return false; }).mismatches.size(), 1U);
}

// A name that is not UTF-8 is found again by its bytes, right after the run.
TEST_F(ManifestRunTest, NamesThatAreNotUtf8VerifyRightAfterTheRun) {
  write_bytes("cr\xf6p.par", "c 1\n");
  // The two names test opposite paths. The first needs its escaped bytes to be found again. The
  // second is UTF-8 and is recorded as it stands, so its percent sign must not be taken for an
  // escape.
  write_change_table("latin.sqlite", {{"cr\xf6p.par", 1, 1, "2"}, {"100%.par", 1, 1, "3"}});
  write_bytes("100%.par", "p 1\n");
  FileRun run("latin.sqlite");
  run.request.manifest_path = "run.json";
  run.go();
  // Item 1 is the number: the word before it is not counted as an item.
  EXPECT_EQ(read_bytes("cr\xf6p.par"), "c 2\n");
  const VerifyResult result = verify_manifest(system_files(), "run.json");
  EXPECT_EQ(result.files, 2U);
  // The text after << is evaluated only when the check fails, and then there is an entry 0 to
  // show.
  EXPECT_TRUE(result.mismatches.empty()) << mismatch_line(result.mismatches.at(0));
}

// A parameter file that is a link to /dev/zero: the check refuses it before
// anything reads it, with or without a manifest, and the run ends at once.
TEST_F(ManifestRunTest, ALinkToADeviceIsRefusedBeforeAnythingReadsIt) {
  std::filesystem::create_symlink("/dev/zero", "zero.par");
  write_change_table(dir_.file("zero.sqlite"), {{"zero.par", 1, 1, "2"}});
  // The run without a manifest comes first. The second leaves run.json, which is read after the
  // loop.
  for (const bool manifest : {false, true}) {
    SCOPED_TRACE(manifest ? "with a manifest" : "without");
    FileRun run("zero.sqlite");
    if (manifest) run.request.manifest_path = "run.json";
    try {
      run.go();
      ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
      EXPECT_NE(std::string(error.what()).find("is not a regular file (it is a character device)"), std::string::npos)
          << error.what();
    }
  }
  const nlohmann::json json = nlohmann::json::parse(read_bytes("run.json"));
  // The recorder tried to hash the file before the check refused it. It got no digest and let the
  // run go on, so that the check could give the reason.
  EXPECT_TRUE(json["files"][0]["before_sha256"].is_null());
  // The link itself must still be there: a rewrite by rename would have put a regular file in its
  // place.
  EXPECT_TRUE(std::filesystem::is_symlink("zero.par"));
}

}  // namespace
}  // namespace kelvane
