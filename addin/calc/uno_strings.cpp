/*
 * Converts between UTF-8 std::string and UTF-16 OUString, and between file URLs and system paths.
 * A path conversion that fails gives an empty result.
 */
#include "calc/uno_strings.hpp"

#include <osl/file.hxx>

namespace vialtrak::calc {

std::string Utf8(const OUString& text) {
  // The length is passed on, so embedded NUL characters survive in both directions.
  const rtl::OString bytes = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
  return std::string(bytes.getStr(), static_cast<std::size_t>(bytes.getLength()));
}

OUString Ou(std::string_view utf8) {
  return OUString(utf8.data(), static_cast<sal_Int32>(utf8.size()), RTL_TEXTENCODING_UTF8);
}

std::string SystemPathOf(const OUString& fileUrl) {
  OUString path;
  if (osl::FileBase::getSystemPathFromFileURL(fileUrl, path) != osl::FileBase::E_None) return {};
  return Utf8(path);
}

OUString FileUrlOf(const std::string& systemPath) {
  OUString url;
  if (osl::FileBase::getFileURLFromSystemPath(Ou(systemPath), url) != osl::FileBase::E_None) return {};
  return url;
}

}  // namespace vialtrak::calc
