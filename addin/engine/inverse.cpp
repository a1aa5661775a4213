#include "engine/inverse.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "engine/angles.hpp"
#include "engine/geometry.hpp"
#include "engine/plane_point.hpp"
#include "engine/prepared_elements.hpp"
#include "engine/station_search.hpp"

namespace vialtrak {

namespace {

// A point whose corrections neither settle nor repeat (outside a tight
// curve by about its radius or more, where the tangent step overshoots) is
// handed to the search for the nearest point after this many steps;
// converging points need a handful, slowly converging ones some hundreds.
constexpr int kIterationLimit = 1000;
constexpr double kTolerance = 1e-6;

const StationOffset kNoProjection{-1, -1};

// The centre-line point and tangent azimuth at a continuous station of the
// element, and the component of M - P along the forward tangent: the step
// along the tangent to the foot of the perpendicular from M.
struct TangentStep {
  Point3 p;
  double azimuth;
  double along;
};

TangentStep StepAt(const Element& element, double s, const Point3& m) {
  TangentStep step{};
  step.p = PlanePointAtStation(element, s);
  step.azimuth = AzimuthAtStation(element.StartAzimuth, element.Length, element.StartStation, s,
                                  element.StartCurvature, element.EndCurvature);
  const double normal = (step.azimuth - 90) * kPi / 180;
  step.along = (m.Y - step.p.Y) * std::cos(normal) - (m.X - step.p.X) * std::sin(normal);
  return step;
}

// Component of M - P along the right-hand normal of the tangent at P.
double OffsetFrom(const TangentStep& step, const Point3& m) {
  const double tangent = step.azimuth * kPi / 180;
  return (m.Y - step.p.Y) * std::cos(tangent) - (m.X - step.p.X) * std::sin(tangent);
}

// The answer where the tangent iteration does not settle on a foot: it runs
// into the iteration limit, stalls on an end, or steps off the elements. The
// point of the alignment nearest to M is found; when it is a foot of the
// perpendicular, its station and offset are the answer, and when it is an end
// of the alignment, M lies beyond that end and has no projection. A foot is
// where the tangent component D(s) of M - P(s) falls through zero: the
// distance to M is smallest there. Each element is sampled so that its
// tangent turns by at most pi/8 between samples, so that D changes sign at
// most once between two of them unless M lies near a centre of curvature,
// where the feet on either side are equally near; each sign change is
// bisected. Elements that cannot come nearer than the best so far are
// skipped: every point of an element lies within half its length of its
// middle point.
class NearestFootSearch {
 public:
  NearestFootSearch(const Alignment& alignment, const Point3& m, double chainBreakStation, double chainBreakLength)
      : alignment_(alignment), m_(m), chainBreakStation_(chainBreakStation), chainBreakLength_(chainBreakLength) {}

  StationOffset Run() {
    // The ends, unless M lies on the normal there: then the end is a foot.
    const Element& front = alignment_.Elements.front();
    const Element& back = alignment_.Elements.back();
    const TangentStep first = StepAt(front, front.StartStation, m_);
    const TangentStep last = StepAt(back, back.EndStation, m_);
    const bool firstIsFoot = std::fabs(first.along) < kTolerance;
    const bool lastIsFoot = std::fabs(last.along) < kTolerance;
    nearest_ = std::numeric_limits<double>::infinity();
    if (!firstIsFoot) nearest_ = Distance(first);
    if (!lastIsFoot) nearest_ = std::min(nearest_, Distance(last));
    nearest_ += kStationTolerance;  // a foot as near as an end is the answer
    if (firstIsFoot) Consider(front, front.StartStation);
    if (lastIsFoot) Consider(back, back.EndStation);
    const Element* previous = nullptr;  // the element before, when it was sampled to its end
    double previousAlong = 0;           // its D at its end
    for (const Element& e : alignment_.Elements) {
      const Element* before = previous;
      previous = nullptr;
      if (!(e.Length > 0)) continue;
      const TangentStep middle = StepAt(e, e.StartStation + e.Length / 2, m_);
      if (Distance(middle) - e.Length / 2 > nearest_) continue;
      const double turn = std::max(std::fabs(e.StartCurvature), std::fabs(e.EndCurvature)) * e.Length;
      const int samples = static_cast<int>(std::clamp(std::ceil(turn / kSampleTurn), 1.0, kMaxSamples));
      double low = e.StartStation;
      double lowAlong = StepAt(e, low, m_).along;
      // A foot on the joint itself: D falls through zero from one element to the next.
      if (before != nullptr && before->EndStation == e.StartStation && previousAlong >= 0 && lowAlong <= 0)
        Consider(*before, e.StartStation);
      for (int j = 1; j <= samples; ++j) {
        const double high = j == samples ? e.EndStation : e.StartStation + e.Length * j / samples;
        const double highAlong = StepAt(e, high, m_).along;
        if (lowAlong >= 0 && highAlong <= 0) Consider(e, Bisect(e, low, high));
        low = high;
        lowAlong = highAlong;
      }
      previous = &e;
      previousAlong = lowAlong;
    }
    return best_;
  }

 private:
  static constexpr double kSampleTurn = kPi / 8;
  static constexpr double kMaxSamples = 4096;
  static constexpr double kStationTolerance = 1e-9;

  double Distance(const TangentStep& step) const { return std::hypot(m_.X - step.p.X, m_.Y - step.p.Y); }

  // A station in [low, high] where D falls through zero, D(low) >= 0 >= D(high).
  double Bisect(const Element& e, double low, double high) const {
    while (high - low > kStationTolerance) {
      const double middle = low + (high - low) / 2;
      if (middle <= low || middle >= high) break;  // no double between them
      if (StepAt(e, middle, m_).along > 0)
        low = middle;
      else
        high = middle;
    }
    return low + (high - low) / 2;
  }

  // The foot at the continuous station, when it is the nearest so far. A
  // foot in the stretch that the chain break skips has no user station.
  void Consider(const Element& e, double continuous) {
    const TangentStep step = StepAt(e, continuous, m_);
    const double distance = Distance(step);
    if (!(distance < nearest_)) return;
    nearest_ = distance;
    double user = continuous;
    if (chainBreakStation_ != -1 && user >= chainBreakStation_) user = user - chainBreakLength_;
    const double offset = OffsetFrom(step, m_);
    const bool reached = std::fabs(station_search::ContinuousStation(alignment_, user) - continuous) <= kTolerance;
    best_ = reached && std::isfinite(user) && std::isfinite(offset) ? StationOffset{user, offset} : kNoProjection;
  }

  const Alignment& alignment_;
  const Point3& m_;
  double chainBreakStation_;
  double chainBreakLength_;
  double nearest_ = 0;  // distance of the nearest point so far
  StationOffset best_ = kNoProjection;
};

StationOffset Project(const Alignment& alignment, const Point3& m, double chainBreakStation,
                      double chainBreakLength) {
  const std::span<const Element> elements = alignment.Elements;
  if (elements.empty()) return kNoProjection;
  const double first = elements.front().StartStation;
  const double last = elements.back().EndStation;
  // The search answers exactly what FindElement answers. An alignment without
  // an index is checked once per point: when its stations ascend, as in every
  // loaded alignment, bisection answers as the scan does.
  const StationGrid* grid = station_search::ElementGrid(alignment);
  const bool indexed = grid != nullptr;
  const bool ascending = !indexed && station_search::StationsAscend(elements);
  const PreparedTable* table = prepared::TableFor(alignment);
  const auto findElement = [&](double station) {
    if (indexed) return station_search::FirstHoldingInGrid(*grid, elements, station);
    if (ascending) return station_search::FirstHoldingOrdered(elements, station);
    return station_search::FirstHolding(elements, station);
  };

  double s = (last + first) / 2;  // start halfway along the alignment
  double d = 1;
  double previous = 0;
  TangentStep step{};
  // The tangent of the last step, when its element was prepared.
  double cosTangent = 0, sinTangent = 0;
  bool preparedStep = false;
  const auto unsettled = [&] { return NearestFootSearch(alignment, m, chainBreakStation, chainBreakLength).Run(); };
  int32_t e = -1;
  const PreparedElement* prepared = nullptr;  // element e's
  for (int iteration = 0; std::fabs(d) >= kTolerance; ++iteration) {
    if (iteration == kIterationLimit) return unsettled();
    s = station_search::ContinuousStation(alignment, s);
    // Late steps stay on one element. In ascending stations no element before
    // it holds a station past its start.
    if (!(e != -1 && (indexed || ascending) && elements[e].StartStation < s && s <= elements[e].EndStation)) {
      e = findElement(s);
      if (e == -1) return unsettled();
      prepared = table != nullptr ? prepared::Row(*table, elements, static_cast<std::size_t>(e)) : nullptr;
    }
    const Element& element = elements[e];
    PreparedStep fast{};
    preparedStep = prepared != nullptr && prepared::Step(*prepared, s - element.StartStation, fast);
    if (preparedStep) {
      step.p = MovedFromStart(element, fast.dX, fast.dY);
      step.along = (m.Y - step.p.Y) * fast.cosNormal - (m.X - step.p.X) * fast.sinNormal;
      cosTangent = fast.cosTangent;
      sinTangent = fast.sinTangent;
    } else {
      step = StepAt(element, s, m);
    }
    d = step.along;
    if (std::isnan(d)) return kNoProjection;
    s = s + d;
    if (chainBreakStation != -1 && s >= chainBreakStation) s = s - chainBreakLength;
    if (s < first)
      s = first;
    else if (s > last)
      s = last;
    // The clamp held S on an end twice: the foot lies beyond it, or the
    // steps overshot there from a foot inside.
    if (iteration > 0 && d == previous) return unsettled();
    previous = d;
  }
  const double offset = preparedStep ? (m.Y - step.p.Y) * cosTangent - (m.X - step.p.X) * sinTangent
                                     : OffsetFrom(step, m);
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
