# Writes a C++ source that holds the bytes of a file.
#   cmake -DINPUT=template.xlsx -DOUTPUT=template_workbook.cpp -P embed_file.cmake
# The source defines vialtrak::TemplateWorkbook() over those bytes.
if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "embed_file.cmake needs INPUT and OUTPUT")
endif()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
# Sixteen bytes a line, each as 0xNN.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# (CMake's regular expressions have no {n}: the line pattern is spelled out.)
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")

file(WRITE "${OUTPUT}"
"// Generated from template.xlsx by embed_file.cmake; do not edit.
#include \"template/template_workbook.hpp\"

namespace {
constexpr unsigned char kTemplateBytes[] = {
    ${bytes}
};
}  // namespace

std::string_view vialtrak::TemplateWorkbook() {
  return {reinterpret_cast<const char*>(kTemplateBytes), sizeof kTemplateBytes};
}
")
