// Speed of the traverse computations on connecting traverses of 200, 2,000
// and 20,000 stations with legs of about 250 m winding along a road, angles
// and distances carrying errors of a few seconds and millimetres:
//  - the closures and the approximate adjustment;
//  - the least-squares adjustment with the error ellipse of every point
//    (banded normal equations, the inverse only within the band).
// Build in Release and run build/bench/traverse/traverse_bench (no arguments).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "engine/traverse.hpp"

namespace {

using namespace vialtrak::traverse;

constexpr double kDeg = 3.141592653589793 / 180;

double Azimuth(double fromX, double fromY, double toX, double toY) {
  double a = std::atan2(toY - fromY, toX - fromX) / kDeg;
  return a < 0 ? a + 360 : a;
}

Traverse Winding(std::size_t stations) {
  std::mt19937 random(20261213);
  std::normal_distribution<double> angleError(0, 3.0 / 3600), distanceError(0, 0.003);
  std::uniform_real_distribution<double> turn(-12, 12), length(180, 320);
  std::vector<double> x{3000000, 3000150}, y{500000, 500200};
  double azimuth = Azimuth(x[0], y[0], x[1], y[1]);
  while (x.size() < stations) {
    azimuth += turn(random);
    const double d = length(random);
    x.push_back(x.back() + d * std::cos(azimuth * kDeg));
    y.push_back(y.back() + d * std::sin(azimuth * kDeg));
  }
  Traverse t;
  t.kind = Kind::Connecting;
  t.stations.resize(stations);
  for (std::size_t i = 0; i < stations; ++i) {
    Station& s = t.stations[i];
    s.known = i < 2 || i + 2 >= stations;
    s.x = x[i], s.y = y[i];
    if (i >= 1 && i + 1 < stations) {
      double beta = Azimuth(x[i], y[i], x[i + 1], y[i + 1]) - Azimuth(x[i], y[i], x[i - 1], y[i - 1]);
      s.leftAngle = (beta < 0 ? beta + 360 : beta) + angleError(random);
      s.distance = std::hypot(x[i + 1] - x[i], y[i + 1] - y[i]) + distanceError(random);
    }
  }
  return t;
}

void BM_ApproximateAdjustment(benchmark::State& state) {
  const Traverse t = Winding(static_cast<std::size_t>(state.range(0)));
  const Precision p;
  for (auto _ : state) {
    const Closures c = ComputeClosures(t, p);
    benchmark::DoNotOptimize(ApproximateAdjustment(t, c));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LeastSquaresAdjustment(benchmark::State& state) {
  const Traverse t = Winding(static_cast<std::size_t>(state.range(0)));
  const Precision p;
  const Coordinates start = ApproximateAdjustment(t, ComputeClosures(t, p));
  double sigma0 = 0;
  int iterations = 0;
  for (auto _ : state) {
    const Adjustment a = LeastSquaresAdjustment(t, p, start);
    sigma0 = a.sigma0;
    iterations = a.iterations;
    benchmark::DoNotOptimize(a);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["sigma0"] = sigma0;
  state.counters["iterations"] = iterations;
}

BENCHMARK(BM_ApproximateAdjustment)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeastSquaresAdjustment)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
