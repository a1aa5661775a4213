// Speed of the PI table conversion: a road of 100 to 10,000 PIs, 1 km apart,
// turning alternately right and left by 20 to 40 degrees on radii of 500 to
// 900 m with clothoids of 60 to 120 m, converted to its curve values and line
// elements. Goal: 10,000 PIs, far beyond any road, in well under a second.
// Build in Release and run build/bench/pi_table/pi_table_bench (no arguments).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/pi_table.hpp"

namespace {

using vialtrak::pi_table::PiRow;

std::vector<PiRow> BenchTable(int pis) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<PiRow> rows;
  double x = 3000000, y = 500000, heading = 0.7;
  rows.push_back({3, x, y, 0, 0, 0});
  for (int i = 0; i <= pis; ++i) {
    x += 1000 * std::cos(heading);
    y += 1000 * std::sin(heading);
    if (i == pis) {
      rows.push_back({3 + i + 1, x, y, 0, 0, 0});
      break;
    }
    const double turn = (20 + 20 * unit(random)) * M_PI / 180;
    heading += i % 2 == 0 ? turn : -turn;
    rows.push_back({4 + i, x, y, 500 + 400 * unit(random), 60 + 60 * unit(random), 60 + 60 * unit(random)});
  }
  return rows;
}

void ConvertPiTable(benchmark::State& state) {
  const std::vector<PiRow> rows = BenchTable(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto conversion = vialtrak::pi_table::ConvertPiTable(rows, 1000);
    benchmark::DoNotOptimize(conversion.elements.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["PIs"] = static_cast<double>(state.range(0));
}
BENCHMARK(ConvertPiTable)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
