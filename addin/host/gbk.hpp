#pragma once
// Text in the Chinese code page GBK (936), as drawing files and project
// database files hold it. Texts inside the program are UTF-8.
#include <string>
#include <string_view>

namespace vialtrak::host {

// Characters that GBK cannot represent become "?".
std::string Utf8ToGbk(std::string_view utf8);
// Byte sequences that are not GBK become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);
// Text in any encoding iconv knows by that name ("ISO-8859-1", "GB2312")
// to UTF-8; bytes that are not of that encoding become U+FFFD. Throws
// Failure when iconv does not know the encoding.
std::string ToUtf8(std::string_view bytes, const std::string& encoding);

}  // namespace vialtrak::host
