#include "host/gbk.hpp"

#include <iconv.h>

#include <cerrno>

#include "engine/failure.hpp"

namespace vialtrak::host {
namespace {

// One conversion with iconv; `replacement` stands in for what cannot be
// converted, and the offending input bytes are skipped (a whole UTF-8
// character, or one byte of GBK).
std::string Convert(const char* to, const char* from, std::string_view input, std::string_view replacement,
                    bool inputIsUtf8) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw Failure(std::string("无法转换文字编码 ") + from + " -> " + to);
  std::string out;
  out.reserve(input.size() * 2);
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* o = buffer;
    std::size_t oLeft = sizeof buffer;
    const std::size_t result = ::iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buffer, static_cast<std::size_t>(o - buffer));
    if (result != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: skip the character that cannot be converted.
    out.append(replacement);
    std::size_t skip = 1;
    if (inputIsUtf8) {
      const auto lead = static_cast<unsigned char>(*in);
      skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    }
    if (skip > inLeft) skip = inLeft;
    in += skip;
    inLeft -= skip;
  }
  ::iconv_close(cd);
  return out;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) { return Convert("GBK", "UTF-8", utf8, "?", true); }

std::string GbkToUtf8(std::string_view gbk) { return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD", false); }

std::string ToUtf8(std::string_view bytes, const std::string& encoding) {
  return Convert("UTF-8", encoding.c_str(), bytes, "\xEF\xBF\xBD", false);
}

}  // namespace vialtrak::host
