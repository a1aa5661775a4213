#include "engine/number_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vialtrak {

std::string FormatGeneral(double value, bool leadingZero) {
  if (value == 0) return "0";  // also -0
  char buffer[64];
  // The general format of %.15g, which switches to exponent form exactly
  // where the general format does: exponent below -4, or 15 and more;
  // to_chars writes it without a locale and several times faster.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
  std::string text(buffer, end);
  const auto e = text.find('e');
  if (e != std::string::npos) text[e] = 'E';  // "1e-05" -> "1E-05"
  if (!leadingZero) {
    const bool negative = text[0] == '-';
    const std::size_t digit = negative ? 1 : 0;
    if (text.compare(digit, 2, "0.") == 0) text.erase(digit, 1);
  }
  return text;
}

}  // namespace vialtrak
