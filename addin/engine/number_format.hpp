#pragma once
// The general number format: at most 15 significant digits, "." as decimal
// point whatever the locale, no trailing zeros, no point for whole values,
// exponent form (1E-05, 1.5E+15) only for magnitudes below 1e-4 or of 1e15
// and more.
#include <string>

namespace vialtrak {

// leadingZero = false drops the 0 before the point of a value between -1
// and 1 (".5", "-.5"), as drawing files write numbers.
std::string FormatGeneral(double value, bool leadingZero = true);

}  // namespace vialtrak
