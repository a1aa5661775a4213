#pragma once
// The header text of a project database file: the fixed text
// "砾川弧衡专用数据库之@", the route-name cell B1, "@", the cell B2, then NUL
// characters up to 256 characters, in GBK. A double-byte character takes two
// bytes, so the encoding is 256 bytes plus one per double-byte character;
// the field holds 272 of them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vialtrak::database {

inline constexpr std::string_view kHeaderFixedText = "砾川弧衡专用数据库之@";
inline constexpr std::size_t kHeaderCharacters = 256;
inline constexpr int64_t kHeaderFieldBytes = 272;
// The reader decodes only the first 256 bytes of the field.
inline constexpr int64_t kHeaderReadBytes = 256;

// The route's two name cells, B1 and B2 of the curve-element sheet.
struct RouteNames {
  std::string first;   // B1
  std::string second;  // B2
  bool operator==(const RouteNames&) const = default;
};

// The GBK bytes of the header field, at most 272. Throws Failure when the
// names are so long that the second "@" would fall outside the bytes the
// reader decodes: such a file could never be opened again.
std::string HeaderFieldBytes(const RouteNames& names);

// Splits the decoded header text at "@": field 1 is B1, field 2 up to its
// first NUL is B2. No value when the text has fewer than two "@".
std::optional<RouteNames> SplitHeaderText(std::string_view text);

}  // namespace vialtrak::database
