#pragma once
// A symmetric positive definite matrix whose entries vanish more than a fixed
// distance from the diagonal, with its Cholesky factor. The normal equations
// of a traverse have this shape: each observation ties only neighbouring
// points together. Factor, solve and the entries of the inverse within the
// band all cost O(n·b²) time and O(n·b) memory for n unknowns and half
// bandwidth b, where a dense inverse would cost O(n³).
#include <cstddef>
#include <vector>

namespace vialtrak {

class BandedCholesky {
 public:
  // An n × n zero matrix; entries (i, j) with |i − j| > halfBandwidth stay zero.
  BandedCholesky(std::size_t n, std::size_t halfBandwidth);

  // Adds `value` to entries (i, j) and (j, i); |i − j| must lie within the band.
  void Add(std::size_t i, std::size_t j, double value);

  // Replaces the matrix by its lower factor L, A = L·Lᵀ. A Failure when the
  // matrix is not positive definite (the unknowns are not determined).
  void Factorize();

  // Solves A·x = rhs in place, after Factorize().
  void Solve(std::vector<double>& rhs) const;

  // The entries (i, j) of A⁻¹ with |i − j| ≤ halfBandwidth, after
  // Factorize(), by the recurrence of Takahashi: from Lᵀ·Z = L⁻¹,
  //   Z(i,j) = (δij / L(i,i) − Σ_{k>i} L(k,i)·Z(k,j)) / L(i,i),  j ≥ i,
  // run from the last row up; the sum needs only entries within the band.
  // InverseEntry reads them.
  void InvertWithinBand();
  double InverseEntry(std::size_t i, std::size_t j) const;

 private:
  // Entry (i, j), i ≥ j, of the lower triangle, stored by row.
  double& Lower(std::vector<double>& m, std::size_t i, std::size_t j) const { return m[i * (b_ + 1) + (i - j)]; }
  double Lower(const std::vector<double>& m, std::size_t i, std::size_t j) const {
    return m[i * (b_ + 1) + (i - j)];
  }

  std::size_t n_;
  std::size_t b_;
  std::vector<double> a_;        // the matrix, then its factor
  std::vector<double> inverse_;  // the inverse within the band
};

}  // namespace vialtrak
