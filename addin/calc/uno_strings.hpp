#pragma once
// Between the add-in's UTF-8 texts and UNO's UTF-16 strings.
#include <rtl/ustring.hxx>

#include <string>
#include <string_view>

namespace vialtrak::calc {

using ::rtl::OUString;

std::string Utf8(const OUString& text);
OUString Ou(std::string_view utf8);

// The system path of a file URL, or an empty text when it is none.
std::string SystemPathOf(const OUString& fileUrl);
// The file URL of an absolute system path.
OUString FileUrlOf(const std::string& systemPath);

}  // namespace vialtrak::calc
