// What a file keeps through a rewrite besides its content: ACLs, extended
// attributes and mode; and the refusal where an attribute cannot be kept.
#include "metadata_copy.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "file_errors.h"
#include "file_rewrite.h"
#include "test_as_user.h"
#include "file_bytes.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

using testing::read_bytes;
using testing::ScratchDir;
using testing::write_bytes;

constexpr char kAttribute[] = "user.kelvane.origin";

std::string attribute_of(const std::filesystem::path& path, const char* name) {
  char value[256];
  const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? std::string("(none: ") + std::strerror(errno) + ")" : std::string(value, static_cast<std::size_t>(size));
}

std::string acl_text_of(const std::filesystem::path& path) {
  acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
  if (!acl) return std::string("(none: ") + std::strerror(errno) + ")";
  char* text = ::acl_to_any_text(acl, nullptr, ',', 0);
  std::string result = text ? text : "";
  ::acl_free(text);
  ::acl_free(acl);
  return result;
}

mode_t mode_of(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

class MetadataCopyTest : public ::testing::Test {
 protected:
  void update(const char* text) {
    SleepWaits waits(std::chrono::milliseconds(0));
    file_update(system_files(), file_.string(), 1, 1, std::u16string(text, text + std::strlen(text)), num_chars, waits);
  }

  ScratchDir dir_;
  std::filesystem::path file_ = dir_ / "para.txt";
};

TEST_F(MetadataCopyTest, AclAttributeAndModeSurviveTheRewrite) {
  write_bytes(file_, "1\r\n");
  ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
  if (::setxattr(file_.c_str(), kAttribute, "field 7", 7, 0) != 0)
    GTEST_SKIP() << "the file system of " << dir_.path() << " refuses user.* attributes: " << std::strerror(errno);
  // Another user may write; the owning group may only read. The mode's group
  // bits show the mask (rw), which alone would let the group write.
  acl_t acl = ::acl_from_text("u::rw-,u:65534:rw-,g::r--,m::rw-,o::---");
  ASSERT_NE(acl, nullptr);
  const int set = ::acl_set_file(file_.c_str(), ACL_TYPE_ACCESS, acl);
  ::acl_free(acl);
  if (set != 0) GTEST_SKIP() << "the file system of " << dir_.path() << " refuses ACLs: " << std::strerror(errno);
  const std::string acl_before = acl_text_of(file_);
  const mode_t mode_before = mode_of(file_);
  ASSERT_EQ(mode_before, 0660u);

  for (const char* value : {"2", "3"}) {
    SCOPED_TRACE(value);
    update(value);
    EXPECT_EQ(read_bytes(file_), std::string(value) + "\r\n");
    EXPECT_EQ(acl_text_of(file_), acl_before);
    EXPECT_NE(acl_text_of(file_).find("group::r--"), std::string::npos) << acl_text_of(file_);
    EXPECT_EQ(attribute_of(file_, kAttribute), "field 7");
    EXPECT_EQ(mode_of(file_), mode_before);
  }
}

TEST_F(MetadataCopyTest, FileWithoutAclKeepsExactlyItsMode) {
  for (const mode_t mode : {0600, 0644, 0664, 0755}) {
    SCOPED_TRACE(mode);
    write_bytes(file_, "1\r\n");
    ASSERT_EQ(::chmod(file_.c_str(), mode), 0);
    update("5");
    EXPECT_EQ(mode_of(file_), mode);
    EXPECT_EQ(::acl_extended_file(file_.c_str()), 0);
  }
}

// A file capability may be set only with CAP_SETFCAP: a user who may write
// the file but not that attribute cannot keep it on a new copy.
TEST_F(MetadataCopyTest, AttributeThatCannotBeKeptRefusesTheRewrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file a capability and to run as nobody";
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  write_bytes(file_, "1\r\n");
  ASSERT_EQ(::chown(file_.c_str(), testing::kNobody, testing::kNobody), 0);
  ASSERT_EQ(::chmod(file_.c_str(), 0644), 0);
  // struct vfs_cap_data, revision 2: CAP_NET_BIND_SERVICE permitted.
  const std::array<std::uint32_t, 5> capability{0x02000000u, 1u << 10, 0, 0, 0};
  if (::setxattr(file_.c_str(), "security.capability", capability.data(), sizeof capability, 0) != 0)
    GTEST_SKIP() << "cannot give a test file a capability here: " << std::strerror(errno);

  EXPECT_EQ(testing::update_as_user(testing::kNobody, file_), testing::kRefused);
  EXPECT_EQ(read_bytes(file_), "1\r\n");
  EXPECT_EQ(::getxattr(file_.c_str(), "security.capability", nullptr, 0), static_cast<ssize_t>(sizeof capability));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "newpara.txt"));
}

}  // namespace
}  // namespace kelvane
