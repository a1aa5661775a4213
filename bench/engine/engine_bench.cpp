// Speed of the centre-line operations on a 200-element alignment of
// straights, clothoids and arcs:
//  - a point with its azimuth and an offset point, against a plain loop of
//    the same number of sin and cos calls, run side by side;
//  - inverse projection of points within 20 m of the centre line.
// Build in Release and run build/bench/engine/engine_bench (no arguments).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/alignment.hpp"
#include "engine/geometry.hpp"
#include "engine/inverse.hpp"
#include "engine/loader.hpp"
#include "engine/profile.hpp"

namespace {

using namespace vialtrak;

// The curve-element sheet as columns of numbers.
class ColumnSheet : public CellSource {
 public:
  std::map<char, std::vector<double>> columns;
  std::map<int32_t, double> b;  // B3 ... B9

  bool IsEmpty(char column, int32_t row) override {
    if (column == 'B') return b.count(row) == 0;
    const auto it = columns.find(column);
    return it == columns.end() || row - 3 >= static_cast<int32_t>(it->second.size());
  }
  double Number(char column, int32_t row) override {
    if (IsEmpty(column, row)) return 0;
    return column == 'B' ? b[row] : columns[column][row - 3];
  }
};

// Fifty bends, each a straight, a clothoid in, an arc and a clothoid out,
// turning alternately right and left so that the road keeps its heading
// within some forty degrees, as highways do.
Alignment BenchAlignment() {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  ColumnSheet sheet;
  auto& length = sheet.columns['F'];
  auto& k1 = sheet.columns['G'];
  auto& k2 = sheet.columns['H'];
  auto add = [&](double l, double a, double b) {
    length.push_back(l);
    k1.push_back(a);
    k2.push_back(b);
  };
  double total = 0;
  for (int bend = 0; bend < 50; ++bend) {
    const double side = bend % 2 == 0 ? 1 : -1;
    const double k = side / (400 + 1200 * unit(random));  // radius 400 to 1600 m
    const double transition = 80 + 120 * unit(random);
    const double arc = 100 + 300 * unit(random);
    const double straight = 150 + 500 * unit(random);
    add(straight, 0, 0);
    add(transition, 0, k);
    add(arc, k, k);
    add(transition, k, 0);
    total += straight + 2 * transition + arc;
  }
  // A profile row every 500 m with gentle grades.
  for (double station = 0; station <= total + 1000; station += 500) {
    sheet.columns['I'].push_back(station);
    sheet.columns['J'].push_back(100 + 10 * std::sin(station / 3000));
    sheet.columns['K'].push_back(6000);
  }
  sheet.columns['L'] = {0, total};
  sheet.columns['M'] = {-2, -2};
  sheet.columns['N'] = {-2, 2};
  sheet.b = {{3, 3300000}, {4, 500000}, {5, 0}, {6, 45.3}, {7, 0}, {8, 0}, {9, 0.75}};
  Alignment alignment;
  std::string why;
  if (LoadAlignment(alignment, sheet, &why) != 0) {
    std::fprintf(stderr, "alignment did not load: %s\n", why.c_str());
    std::exit(1);
  }
  return alignment;
}

const Alignment& TheAlignment() {
  static const Alignment alignment = BenchAlignment();
  return alignment;
}

std::vector<double> RandomStations(std::size_t count) {
  const Alignment& a = TheAlignment();
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> station(a.Elements.front().StartStation, a.Elements.back().EndStation);
  std::vector<double> stations(count);
  for (double& s : stations) s = station(random);
  return stations;
}

constexpr std::size_t kQueries = 4096;

// The yardstick: the sin and cos calls of an offset point in closed form,
// two for the offset and two for the element's point on a straight or
// clothoid, four on an arc. (With its elements prepared, an indexed
// alignment makes fewer.)
int TrigCalls(const Element& e) {
  const bool arc = e.StartCurvature == e.EndCurvature && e.StartCurvature != 0;
  return 2 + (arc ? 4 : 2);
}

void BM_OffsetPoint(benchmark::State& state) {
  const Alignment& a = TheAlignment();
  const std::vector<double> stations = RandomStations(kQueries);
  std::size_t i = 0;
  for (auto _ : state) {
    const double user = stations[i++ % kQueries];
    double s = user;
    const int32_t e = FindElement(a, s);
    const Element& element = a.Elements[e];
    const Point3 centre = PointAtStation(a, element, s, user, 0);
    const double azimuth = AzimuthAtStation(element.StartAzimuth, element.Length, element.StartStation, s,
                                            element.StartCurvature, element.EndCurvature);
    const Point3 edge = OffsetPoint(azimuth, 90, centre, 7.5, -0.02, a.MedianHalfWidth);
    benchmark::DoNotOptimize(edge);
  }
  state.SetItemsProcessed(state.iterations());
}

// The same stations, the same number of sin and cos calls, in sin/cos pairs
// of one argument as the geometry makes them.
void BM_SinCosLoop(benchmark::State& state) {
  const Alignment& a = TheAlignment();
  const std::vector<double> stations = RandomStations(kQueries);
  std::vector<int> calls(kQueries);
  for (std::size_t q = 0; q < kQueries; ++q) {
    double s = stations[q];
    calls[q] = TrigCalls(a.Elements[FindElement(a, s)]);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t q = i++ % kQueries;
    double sum = 0;
    for (int c = 0; c < calls[q]; c += 2) {
      const double angle = stations[q] * 1e-3 + c;
      sum += std::sin(angle) + std::cos(angle);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_InverseProject(benchmark::State& state) {
  const Alignment& a = TheAlignment();
  const std::vector<double> stations = RandomStations(kQueries);
  std::mt19937_64 random(13);
  std::uniform_real_distribution<double> offset(-20, 20);
  std::vector<Point3> points;
  for (double user : stations) {
    double s = user;
    const Element& e = a.Elements[FindElement(a, s)];
    const double azimuth =
        AzimuthAtStation(e.StartAzimuth, e.Length, e.StartStation, s, e.StartCurvature, e.EndCurvature);
    points.push_back(OffsetPoint(azimuth, 90, PointAtStation(a, e, s, -1, 0), offset(random), 0, 0));
  }
  std::size_t i = 0, answered = 0;
  for (auto _ : state) {
    const StationOffset r = InverseProject(a, points[i++ % kQueries], a.ChainBreakStation, a.ChainBreakLength);
    answered += r.station != -1;
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["answered"] = static_cast<double>(answered) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_OffsetPoint);
BENCHMARK(BM_SinCosLoop);
BENCHMARK(BM_InverseProject);

// The console report, then the two goals: the ratio of an offset point to
// its sin and cos calls (at most 1.5) and inverse projections per second on
// one core (at least 5,000,000). CPU times, medians of repetitions run in random
// interleaving, so that other load on the machine touches both sides alike.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (median || single) nanoseconds_[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double point = nanoseconds_["BM_OffsetPoint"];
    const double trig = nanoseconds_["BM_SinCosLoop"];
    const double inverse = nanoseconds_["BM_InverseProject"];
    if (point > 0 && trig > 0)
      std::printf("offset point: %.1f ns CPU, same sin/cos calls: %.1f ns CPU, ratio %.2f (goal <= 1.5)\n", point,
                  trig, point / trig);
    if (inverse > 0)
      std::printf("inverse projection: %.0f points per CPU second (goal >= 5000000)\n", 1e9 / inverse);
  }

 private:
  std::map<std::string, double> nanoseconds_;
};

}  // namespace

// Without arguments: nine interleaved repetitions, medians reported.
int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=9";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  if (argc == 1) args.insert(args.end(), {repetitions.data(), interleave.data(), aggregates.data()});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
