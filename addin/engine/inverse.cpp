#include "engine/inverse.hpp"

#include <cmath>
#include <span>

#include "engine/angles.hpp"
#include "engine/geometry.hpp"
#include "engine/plane_point.hpp"
#include "engine/station_search.hpp"

namespace vialtrak {

namespace {

// A point whose corrections neither settle nor repeat (far outside a tight
// curve, where the tangent step overshoots) gets no projection after this
// many steps; converging points need a handful.
constexpr int kIterationLimit = 300;
constexpr double kTolerance = 1e-6;

const StationOffset kNoProjection{-1, -1};

StationOffset Project(const Alignment& alignment, const Point3& m, double chainBreakStation,
                      double chainBreakLength) {
  const std::span<const Element> elements = alignment.Elements;
  if (elements.empty()) return kNoProjection;
  const double first = elements.front().StartStation;
  const double last = elements.back().EndStation;
  // The search answers exactly what FindElement answers. An alignment without
  // an index is checked once per point: when its stations ascend, as in every
  // loaded alignment, bisection answers as the scan does.
  const bool indexed = station_search::ElementGrid(alignment) != nullptr;
  const bool ascending = !indexed && station_search::StationsAscend(elements);
  const auto findElement = [&](double station) {
    if (indexed) return station_search::FirstHoldingIn(alignment, station);
    if (ascending) return station_search::FirstHoldingOrdered(elements, station);
    return station_search::FirstHolding(elements, station);
  };

  double s = (last + first) / 2;  // start halfway along the alignment
  double d = 1;
  double previous = 0;
  Point3 p;
  double azimuth = 0;
  for (int iteration = 0; std::fabs(d) >= kTolerance; ++iteration) {
    if (iteration == kIterationLimit) return kNoProjection;
    s = station_search::ContinuousStation(alignment, s);
    const int32_t e = findElement(s);
    if (e == -1) return kNoProjection;
    const Element& element = elements[e];
    p = PlanePointAtStation(element, s);
    azimuth = AzimuthAtStation(element.StartAzimuth, element.Length, element.StartStation, s,
                               element.StartCurvature, element.EndCurvature);
    // Component of M - P along the forward tangent: the step to the foot.
    const double normal = (azimuth - 90) * kPi / 180;
    d = (m.Y - p.Y) * std::cos(normal) - (m.X - p.X) * std::sin(normal);
    if (std::isnan(d)) return kNoProjection;
    s = s + d;
    if (chainBreakStation != -1 && s >= chainBreakStation) s = s - chainBreakLength;
    if (s < first)
      s = first;
    else if (s > last)
      s = last;
    // The clamp held S on an end twice: the foot lies outside the alignment.
    if (iteration > 0 && d == previous) return kNoProjection;
    previous = d;
  }
  const double tangent = azimuth * kPi / 180;
  const double offset = (m.Y - p.Y) * std::cos(tangent) - (m.X - p.X) * std::sin(tangent);
  if (!std::isfinite(s) || !std::isfinite(offset)) return kNoProjection;
  return {s, offset};
}

}  // namespace

StationOffset InverseProject(const Alignment& alignment, const Point3& point, double chainBreakStation,
                             double chainBreakLength) {
  try {
    return Project(alignment, point, chainBreakStation, chainBreakLength);
  } catch (...) {
    return kNoProjection;  // an arithmetic failure inside: no projection
  }
}

}  // namespace vialtrak
