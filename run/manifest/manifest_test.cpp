// The manifest: the rows' digest, the JSON's layout, a whole run's manifest
// read back, and --verify's check of the files against it.
#include "manifest.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "expect_error.h"
#include "file_bytes.h"
#include "manifest_error.h"
#include "manifest_verify.h"
#include "plan_check_error.h"
#include "run_test_kit.h"
#include "scratch_dir.h"
#include "sha256.h"

namespace kelvane {
namespace {

using testing::read_bytes;
using testing::ScratchDir;
using testing::write_bytes;

FileRows file_rows(std::string fname, std::vector<ChangeRow> rows) {
  return {std::move(fname), std::move(rows), ""};
}

const std::vector<FileRows> kRows = {file_rows("crop.par", {{2, 1, "9.5"}, {3, 2, "0.4"}}), file_rows("soil.par", {{4, 1, "0.3"}})};

TEST(RowsDigestTest, TheSameRowsGiveTheSameDigestAndAnyChangeAnother) {
  const std::string digest = rows_digest(kRows);
  EXPECT_EQ(digest.size(), 64U);
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
  EXPECT_EQ(rows_digest(kRows), digest);

  struct Case {
    const char* change;
    std::vector<FileRows> rows;
  };
  const std::vector<Case> cases = {
      {"cntnt", {file_rows("crop.par", {{2, 1, "9.6"}, {3, 2, "0.4"}}), file_rows("soil.par", {{4, 1, "0.3"}})}},
      {"line", {file_rows("crop.par", {{1, 1, "9.5"}, {3, 2, "0.4"}}), file_rows("soil.par", {{4, 1, "0.3"}})}},
      {"item", {file_rows("crop.par", {{2, 2, "9.5"}, {3, 2, "0.4"}}), file_rows("soil.par", {{4, 1, "0.3"}})}},
      {"fname", {file_rows("Crop.par", {{2, 1, "9.5"}, {3, 2, "0.4"}}), file_rows("soil.par", {{4, 1, "0.3"}})}},
      {"file order", {file_rows("soil.par", {{4, 1, "0.3"}}), file_rows("crop.par", {{2, 1, "9.5"}, {3, 2, "0.4"}})}},
      {"row order", {file_rows("crop.par", {{3, 2, "0.4"}, {2, 1, "9.5"}}), file_rows("soil.par", {{4, 1, "0.3"}})}},
      {"a row less", {file_rows("crop.par", {{2, 1, "9.5"}}), file_rows("soil.par", {{4, 1, "0.3"}})}},
      // A text that would run into the next field if fields were only joined.
      {"field bounds", {file_rows("crop.par", {{2, 1, "9.53"}, {2, 0, ".4"}}), file_rows("soil.par", {{4, 1, "0.3"}})}},
      {"row moved to another file", {file_rows("crop.par", {{2, 1, "9.5"}}), file_rows("soil.par", {{3, 2, "0.4"}, {4, 1, "0.3"}})}},
  };
  for (const Case& c : cases) EXPECT_NE(rows_digest(c.rows), digest) << c.change;
  EXPECT_NE(rows_digest({}), digest);
}

TEST(Sha256Test, KnownDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  ScratchDir dir;
  // Larger than one read, so the pieces must add up.
  const std::string big((std::size_t{1} << 20) + 7, 'x');
  EXPECT_EQ(file_sha256(dir.write("big", big), "file"), sha256_hex(big));
  EXPECT_EQ(file_sha256(dir / "none", "file"), std::nullopt);
}

Manifest sample_manifest() {
  Manifest manifest;
  manifest.version = "1.0.0.0";
  manifest.arguments = {"DB=plan.sqlite", "CL=plan", "--run=7", "GO"};
  manifest.table = {"/data/plan.sqlite", "plan", "7", rows_digest(kRows)};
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
  EXPECT_EQ(manifest_text(sample_manifest()), text);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // Parsed into an order-keeping object, the keys come out as the text has them.
  expect_keys_sorted(nlohmann::ordered_json::parse(text), "manifest");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::size_t quotes = 0;
    for (std::size_t at = line.find("\":"); at != std::string::npos; at = line.find("\":", at + 1)) ++quotes;
    EXPECT_LE(quotes, 1U) << line;
  }
  const nlohmann::json json = nlohmann::json::parse(text);
  EXPECT_EQ(json["table"]["run"], "7");
  EXPECT_EQ(json["files"][0]["outcome"], "applied");
  EXPECT_EQ(json["files"][1]["outcome"], "not reached");
  EXPECT_TRUE(json["files"][1]["before_sha256"].is_null());
  EXPECT_EQ(json["files"][0]["rows"][0]["old"], "8.0");
}

TEST(ManifestTextTest, NamesAndArgumentsThatAreNotUtf8AreWrittenNotRefused) {
  Manifest manifest = sample_manifest();
  manifest.arguments.push_back("DB=pl\xe4n.sqlite");
  manifest.files[0].record.fname = "cr\xf6p.par";
  const nlohmann::json json = nlohmann::json::parse(manifest_text(manifest));
  EXPECT_EQ(json["arguments"].back(), "DB=pl\xef\xbf\xbdn.sqlite");
  EXPECT_EQ(json["files"][0]["fname"], "cr\xef\xbf\xbdp.par");
}

TEST(ManifestFileTest, WrittenWholeAndReadBackForTheResumeCheck) {
  ScratchDir dir;
  const std::filesystem::path path = dir / "kelvane-run.json";
  write_bytes(path, "an older manifest");
  write_manifest(sample_manifest(), path);
  EXPECT_EQ(read_bytes(path), manifest_text(sample_manifest()));
  EXPECT_FALSE(std::filesystem::exists(dir / "newkelvane-run.json"));

  const std::optional<ManifestRun> run = read_manifest_run(path);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->run_id, "7");
  EXPECT_EQ(run->rows_sha256, rows_digest(kRows));

  Manifest without_run = sample_manifest();
  without_run.table.run_id.reset();
  write_manifest(without_run, path);
  ASSERT_TRUE(read_manifest_run(path));
  EXPECT_EQ(read_manifest_run(path)->run_id, std::nullopt);
}

TEST(ManifestFileTest, WhatIsNoManifestRecordsNoRun) {
  ScratchDir dir;
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"empty", ""},
      {"not json", "kelvane"},
      {"cut short", "{\"table\": {\"rows_sha256\": \"ab"},
      {"no table", "{\"files\": []}"},
      {"no digest", "{\"table\": {\"run\": \"7\"}}"},
      {"a number for the digest", "{\"table\": {\"run\": null, \"rows_sha256\": 7}}"},
      {"an array", "[1, 2]"},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(read_manifest_run(dir.write(name, text)), std::nullopt) << name;
  EXPECT_EQ(read_manifest_run(dir / "missing"), std::nullopt);
  EXPECT_EQ(read_manifest_run(dir.path()), std::nullopt) << "a folder";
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
  InFolder in_folder_{dir_.file("")};
};

TEST_F(ManifestRunTest, RecordsEachFileBeforeAndAfterAndTheRowsRead) {
  const std::string crop_before = read_bytes("crop.par");
  FileRun run("plan.sqlite");
  run.request.manifest_path = "run.json";
  run.go();
  const nlohmann::json json = nlohmann::json::parse(read_bytes("run.json"));
  EXPECT_EQ(json["table"]["name"], "plan");
  EXPECT_EQ(json["table"]["path"], (std::filesystem::current_path() / "plan.sqlite").string());
  EXPECT_EQ(json["table"]["rows_sha256"],
            rows_digest({file_rows("crop.par", {{2, 1, "366"}, {3, 1, "0.9"}}), file_rows("soil.par", {{4, 1, "0.33"}})}));
  ASSERT_EQ(json["files"].size(), 2U);
  EXPECT_EQ(json["files"][0]["before_sha256"], sha256_hex(crop_before));
  EXPECT_EQ(json["files"][0]["after_sha256"], sha256_hex(read_bytes("crop.par")));
  EXPECT_EQ(json["files"][0]["outcome"], "applied");
  EXPECT_EQ(json["files"][0]["rows"].size(), 2U);
  EXPECT_EQ(json["files"][1]["after_sha256"], sha256_hex(read_bytes("soil.par")));

  const VerifyResult untouched = verify_manifest("run.json");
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
  EXPECT_FALSE(std::filesystem::exists("kelvane-run.json"));
}

TEST_F(ManifestRunTest, VerifyListsEveryFileThatNoLongerMatches) {
  FileRun run("plan.sqlite");
  run.request.manifest_path = "run.json";
  run.go();
  write_bytes("soil.par", read_bytes("soil.par") + " ");
  std::filesystem::remove("crop.par");
  const VerifyResult result = verify_manifest("run.json");
  ASSERT_EQ(result.mismatches.size(), 2U);
  EXPECT_EQ(mismatch_line(result.mismatches[0]), "crop.par: missing");
  EXPECT_EQ(mismatch_line(result.mismatches[1]), "soil.par: changed since the run");
}

TEST(VerifyManifestTest, AManifestThatCannotBeReadIsAnErrorNamingIt) {
  ScratchDir dir;
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"not json", "kelvane"},
      {"no files", "{\"table\": {}}"},
      {"a file without its digest", "{\"files\": [{\"fname\": \"crop.par\"}]}"},
      {"a file that is a number", "{\"files\": [7]}"},
  };
  for (const auto& [name, text] : cases) {
    try {
      verify_manifest(dir.write(name, text));
      ADD_FAILURE() << name << ": no error";
    } catch (const ManifestError& error) {
      EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    }
  }
  EXPECT_THROW(verify_manifest(dir / "missing"), ManifestError);
}

TEST(VerifyManifestTest, AFileTheRunLeftNoneOfIsAMismatchOnceItIsThere) {
  ScratchDir dir;
  const InFolder in_folder(dir.file(""));
  Manifest manifest = sample_manifest();
  write_bytes("crop.par", "after");
  write_manifest(manifest, "run.json");
  VerifyResult result = verify_manifest("run.json");
  EXPECT_TRUE(result.mismatches.empty());
  write_bytes("soil.par", "new");
  result = verify_manifest("run.json");
  ASSERT_EQ(result.mismatches.size(), 1U);
  EXPECT_EQ(result.mismatches[0].fname, "soil.par");
}

}  // namespace
}  // namespace kelvane
