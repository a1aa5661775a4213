#pragma once
// Editors on Windows begin a UTF-8 text file with the byte-order mark
// EF BB BF. It is no part of the text: every reader of a text file drops it
// from the start of the first line, so that it never becomes part of a
// sheet name, a point name or a number.
#include <string_view>

namespace vialtrak::host {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// `text` without a leading UTF-8 byte-order mark.
constexpr std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  return text;
}

}  // namespace vialtrak::host
