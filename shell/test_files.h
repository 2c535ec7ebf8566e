// Files for the shell's tests: reading and writing bytes, and the parameter
// files that the test database's "cdypflan" table changes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kelvane::testing {

inline const std::string kParamsMdb = std::string(KELVANE_TEST_DATA) + "/params.mdb";

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The contents before a run of "cdypflan", and after it.
inline const std::string kPara1Before = "a 1 2 3\r\nb 4 5 6\r\n";
inline const std::string kPara1After = "a 1 -3 3\r\nb 7.5 5 100\r\n";

inline void write_cdypflan_files(const std::filesystem::path& dir) {
  write_bytes(dir / "para1.txt", kPara1Before);
  write_bytes(dir / "sub/para2.txt", "x\ny\nz 9\n");
  write_bytes(dir / "para3.txt", "v=1");
}

}  // namespace kelvane::testing
