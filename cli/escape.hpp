#pragma once
// Texts printed so that one text stays on one line (and, for a cell, in one
// column): the characters that would break it are written as escapes.
#include <string>
#include <string_view>

namespace vialtrak::cli {

// Backslash, CR and LF as \\, \r and \n.
std::string OneLine(std::string_view text);
// As OneLine, and the tab as \t.
std::string OneCell(std::string_view text);

}  // namespace vialtrak::cli
