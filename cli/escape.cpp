/*
 * Escapes text one char at a time: backslash, CR and LF always, and the tab only when `tabs` is
 * set. Every other byte, including UTF-8 multibyte sequences, is copied unchanged.
 */
#include "cli/escape.hpp"

namespace vialtrak::cli {
namespace {

std::string Escaped(std::string_view text, bool tabs) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\t':
        escaped += tabs ? "\\t" : "\t";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace

std::string OneLine(std::string_view text) { return Escaped(text, false); }
std::string OneCell(std::string_view text) { return Escaped(text, true); }

}  // namespace vialtrak::cli
