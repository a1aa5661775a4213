/*
 * Builds the messages for the engine's arithmetic checks, the caller's description after a fixed
 * prefix, and throws them as ArithmeticFailure.
 */
#include "engine/arithmetic.hpp"

#include <string>

namespace vialtrak::arithmetic {

// Declared [[noreturn]], so it must always throw; Divide relies on this and returns nothing after
// the call.
void ThrowDivisionByZero(const char* what) { throw ArithmeticFailure(std::string("除数为零：") + what); }

void ThrowOverflow(const char* what) { throw ArithmeticFailure(std::string("溢出：") + what); }

}  // namespace vialtrak::arithmetic
