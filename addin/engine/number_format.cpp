#include "engine/number_format.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace vialtrak {

std::string FormatGeneral(double value, bool leadingZero) {
  if (value == 0) return "0";  // also -0
  char buffer[64];
  // %.15g switches to exponent form exactly where the general format does:
  // exponent below -4, or 15 and more.
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  std::string text(buffer);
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
