/*
 * Checks BandedCholesky against a dense inverse: entries within the band are passed to Add, then
 * Factorize, then Solve overwrites the right-hand side with the solution, and InvertWithinBand
 * makes the inverse's entries within the band available through InverseEntry. Input that is not
 * positive definite, or an entry outside the band, must throw Failure.
 */
#include "engine/banded_cholesky.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/failure.hpp"
#include "support/dense_inverse.hpp"

namespace vialtrak {
namespace {

using Dense = testing::DenseMatrix;
using testing::DenseInverse;

// A symmetric, diagonally dominant banded matrix with irregular entries.
Dense BandedMatrix(std::size_t n, std::size_t b) {
  Dense a(n, std::vector<double>(n, 0));
  // Only entries at most b from the diagonal are filled, mirrored so the matrix is symmetric; the
  // diagonal is at least 9 and off-diagonal entries are at most 0.9 in size.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i; j < n && j <= i + b; ++j) {
      const double v = i == j ? 10 + std::sin(static_cast<double>(i)) : std::cos(static_cast<double>(3 * i + j)) * 0.9;
      a[i][j] = a[j][i] = v;
    }
  return a;
}

TEST(BandedCholesky, SolvesAndInvertsWithinTheBandAsADenseInverse) {
  // These cases include a band wider than a one-by-one matrix and a band of 20 over 12 rows, which
  // makes the whole matrix one band.
  for (auto [n, b] : {std::pair<std::size_t, std::size_t>{1, 5}, {7, 1}, {30, 5}, {12, 20}}) {
    SCOPED_TRACE(std::to_string(n) + "/" + std::to_string(b));
    const Dense a = BandedMatrix(n, b);
    BandedCholesky m(n, b);
    // Only the lower triangle within the band is given, so the factorization must fill in the
    // symmetric half itself.
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j <= i; ++j)
        if (i - j <= b) m.Add(i, j, a[i][j]);
    std::vector<double> rhs(n);
    for (std::size_t i = 0; i < n; ++i) rhs[i] = 1.0 + static_cast<double>(i % 4);
    // Solve overwrites rhs, so this copy keeps the original values for the reference product
    // inverse × given.
    const std::vector<double> given = rhs;
    m.Factorize();
    m.Solve(rhs);
    const Dense inverse = DenseInverse(a);
    for (std::size_t i = 0; i < n; ++i) {
      double x = 0;
      for (std::size_t j = 0; j < n; ++j) x += inverse[i][j] * given[j];
      EXPECT_NEAR(rhs[i], x, 1e-12) << i;
    }
    m.InvertWithinBand();
    // Entries on both sides of the diagonal are compared, so InverseEntry answers for either order
    // of the indices.
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        if ((i > j ? i - j : j - i) <= b) {
          EXPECT_NEAR(m.InverseEntry(i, j), inverse[i][j], 1e-13) << i << "," << j;
        }
  }
}

TEST(BandedCholesky, RefusesWhatIsNotPositiveDefiniteOrOutsideTheBand) {
  BandedCholesky singular(2, 1);
  // [[1 1] [1 1]] is singular, so it is not positive definite. Add(0, 1) is inside a band of 1 and
  // is accepted.
  singular.Add(0, 0, 1), singular.Add(1, 1, 1), singular.Add(0, 1, 1);  // [[1 1] [1 1]]
  EXPECT_THROW(singular.Factorize(), Failure);
  BandedCholesky narrow(4, 1);
  // Column 2 is two away from row 0, outside a band of 1.
  EXPECT_THROW(narrow.Add(0, 2, 1), Failure);
}

}  // namespace
}  // namespace vialtrak
