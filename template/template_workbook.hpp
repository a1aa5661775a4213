#pragma once
// The workbook template, carried inside the programs that start a new
// workbook: the bytes of template.xlsx as the build generated them.
#include <string_view>

namespace vialtrak {

// The whole .xlsx file; valid for the life of the program.
std::string_view TemplateWorkbook();

}  // namespace vialtrak
