#pragma once
// Checks that turn the silent inf and NaN of floating-point arithmetic into
// the ArithmeticFailure a command reports. Internal to the engine.
#include <cmath>

#include "engine/failure.hpp"

namespace vialtrak::arithmetic {

// "除数为零：<what>" — a division whose divisor is zero, raised even for 0 / 0.
[[noreturn]] void ThrowDivisionByZero(const char* what);
// "溢出：<what>" — a result that is infinite or not a number.
[[noreturn]] void ThrowOverflow(const char* what);

inline double Divide(double numerator, double divisor, const char* what) {
  if (divisor == 0) [[unlikely]]
    ThrowDivisionByZero(what);
  return numerator / divisor;
}

inline double Finite(double value, const char* what) {
  if (!std::isfinite(value)) [[unlikely]]
    ThrowOverflow(what);
  return value;
}

// Sgn: -1, 0 or 1 (0 also for NaN, which the callers check elsewhere).
inline double Sign(double value) { return value > 0 ? 1.0 : (value < 0 ? -1.0 : 0.0); }

}  // namespace vialtrak::arithmetic
