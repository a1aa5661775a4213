#include "engine/banded_cholesky.hpp"

#include <algorithm>
#include <cmath>

#include "engine/failure.hpp"

namespace vialtrak {

BandedCholesky::BandedCholesky(std::size_t n, std::size_t halfBandwidth)
    : n_(n), b_(halfBandwidth), a_(n * (halfBandwidth + 1), 0.0) {}

void BandedCholesky::Add(std::size_t i, std::size_t j, double value) {
  if (i < j) std::swap(i, j);
  if (i - j > b_) throw Failure("带状矩阵: 元素超出带宽");
  Lower(a_, i, j) += value;
}

// L(i,j) = (A(i,j) − Σ_k L(i,k)·L(j,k)) / L(j,j), L(i,i) = √(A(i,i) − Σ_k L(i,k)²),
// k running over the columns both rows hold within the band.
void BandedCholesky::Factorize() {
  for (std::size_t i = 0; i < n_; ++i) {
    const std::size_t first = i > b_ ? i - b_ : 0;
    for (std::size_t j = first; j <= i; ++j) {
      const std::size_t from = std::max(first, j > b_ ? j - b_ : 0);
      double sum = Lower(a_, i, j);
      for (std::size_t k = from; k < j; ++k) sum -= Lower(a_, i, k) * Lower(a_, j, k);
      if (j < i) {
        Lower(a_, i, j) = sum / Lower(a_, j, j);
      } else {
        // A pivot that has lost nearly all of the diagonal it started from
        // means an undetermined unknown, however the rounding fell.
        if (!(sum > 0)) throw Failure("法方程系数矩阵不正定: 未知点不能全部确定");
        Lower(a_, i, i) = std::sqrt(sum);
      }
    }
  }
}

void BandedCholesky::Solve(std::vector<double>& x) const {
  for (std::size_t i = 0; i < n_; ++i) {  // L·y = rhs
    const std::size_t first = i > b_ ? i - b_ : 0;
    double sum = x[i];
    for (std::size_t k = first; k < i; ++k) sum -= Lower(a_, i, k) * x[k];
    x[i] = sum / Lower(a_, i, i);
  }
  for (std::size_t i = n_; i-- > 0;) {  // Lᵀ·x = y
    const std::size_t last = std::min(n_ - 1, i + b_);
    double sum = x[i];
    for (std::size_t k = i + 1; k <= last; ++k) sum -= Lower(a_, k, i) * x[k];
    x[i] = sum / Lower(a_, i, i);
  }
}

void BandedCholesky::InvertWithinBand() {
  inverse_.assign(a_.size(), 0.0);
  for (std::size_t i = n_; i-- > 0;) {
    const std::size_t last = std::min(n_ - 1, i + b_);
    const double pivot = Lower(a_, i, i);
    for (std::size_t j = last + 1; j-- > i;) {
      double sum = i == j ? 1 / pivot : 0.0;
      for (std::size_t k = i + 1; k <= last; ++k) sum -= Lower(a_, k, i) * InverseEntry(k, j);
      Lower(inverse_, j, i) = sum / pivot;
    }
  }
}

double BandedCholesky::InverseEntry(std::size_t i, std::size_t j) const {
  if (i < j) std::swap(i, j);
  return Lower(inverse_, i, j);
}

}  // namespace vialtrak
