// Telling UTF-16 and UTF-32 from their first bytes.
#include "wide_text.h"

#include <array>

#include "printable_text.h"

namespace kelvane {
namespace {

struct Mark {
  std::string_view bytes;
  const char* name;
};

// Longest first: the UTF-32LE mark begins with the UTF-16LE one.
constexpr Mark kMarks[] = {
    {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
    {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32BE"},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
};

// The share of NUL bytes at each position of a group of `width` bytes.
template <std::size_t width>
std::array<double, width> nul_shares(std::string_view bytes) {
  std::array<std::size_t, width> nuls{};
  const std::size_t groups = bytes.size() / width;
  for (std::size_t i = 0; i < groups * width; ++i) nuls[i % width] += bytes[i] == '\0' ? 1 : 0;
  std::array<double, width> shares{};
  for (std::size_t i = 0; i < width; ++i) shares[i] = groups == 0 ? 0 : static_cast<double>(nuls[i]) / groups;
  return shares;
}

// Text of mostly ASCII characters, as parameter files are: in UTF-32 three
// bytes of four are NUL, in UTF-16 one of two; a file of single bytes or
// UTF-8 holds no NUL at all.
std::optional<std::string> nul_pattern(std::string_view bytes) {
  if (bytes.size() < 4 || bytes.find('\0') == std::string_view::npos) return std::nullopt;
  const auto quads = nul_shares<4>(bytes);
  if (quads[1] > 0.9 && quads[2] > 0.9 && quads[3] > 0.9 && quads[0] < 0.5) return "UTF-32LE";
  if (quads[0] > 0.9 && quads[1] > 0.9 && quads[2] > 0.9 && quads[3] < 0.5) return "UTF-32BE";
  const auto pairs = nul_shares<2>(bytes);
  if (pairs[1] > 0.5 && pairs[0] < 0.1) return "UTF-16LE";
  if (pairs[0] > 0.5 && pairs[1] < 0.1) return "UTF-16BE";
  return std::nullopt;
}

std::string problem_of(const std::filesystem::path& path, const WideText& text) {
  const std::string name = escape_control_bytes(path.string());
  return "is " + text.name + " text" + (text.byte_order_mark ? " (it begins with a byte-order mark)" : "") +
         ", which is edited as single bytes only: convert it to UTF-8 first, e.g. iconv -f " + text.name +
         " -t UTF-8 \"" + name + "\" > \"" + name + ".utf8\", and put that in its place";
}

}  // namespace

std::optional<WideText> wide_text_of(std::string_view first_bytes) {
  for (const Mark& mark : kMarks)
    if (first_bytes.starts_with(mark.bytes)) return WideText{mark.name, true};
  if (auto name = nul_pattern(first_bytes.substr(0, kWideTextSample))) return WideText{*name, false};
  return std::nullopt;
}

WideTextError::WideTextError(const std::filesystem::path& path, const WideText& text)
    : FileError("parameter file \"" + escape_control_bytes(path.string()) + "\" " + problem_of(path, text) +
                    "; the file is left unchanged",
                path),
      problem_(problem_of(path, text)) {}

void refuse_wide_text(LineReader& in) {
  std::string first;
  in.scan_file([&](std::string_view chunk) {
    first.append(chunk.substr(0, kWideTextSample - first.size()));
    return first.size() < kWideTextSample;
  });
  if (const auto text = wide_text_of(first)) throw WideTextError(in.path(), *text);
}

}  // namespace kelvane
