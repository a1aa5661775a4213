#pragma once
// A failure that ends a load or a command. Its description is shown to the
// user as it stands, so it is written in Chinese.
#include <stdexcept>
#include <string>

namespace vialtrak {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& description) : std::runtime_error(description) {}
};

// An arithmetic result that is not a finite number: division by zero,
// overflow or an invalid operation. C++ gives inf or NaN silently; the
// engine checks its results and raises this instead, so that no NaN ever
// reaches a sheet or a file.
class ArithmeticFailure : public Failure {
 public:
  using Failure::Failure;
};

}  // namespace vialtrak
