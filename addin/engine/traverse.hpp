#pragma once
// Traverse computation: azimuths carried with the left angles, the angle and
// coordinate closures, the classical approximate adjustment surveyors compute
// by hand, and the rigorous least-squares adjustment with point standard
// errors and error ellipses. Pure computation on numbers; angles in decimal
// degrees, lengths in metres unless a name says otherwise.
#include <cstddef>
#include <vector>

namespace vialtrak::traverse {

// Which stations are known decides what can be checked. Stations 0 and 1
// (back-sight and start) are always known.
enum class Kind {
  Connecting,                   // the last two stations known: end point and end orientation
  ConnectingWithoutOrientation, // only the last station known
  Open,                         // nothing known at the end: no check at all
};

struct Station {
  bool known = false;
  double x = 0, y = 0;    // given coordinates of a known station
  double leftAngle = 0;   // observed at this station, from the previous to the next station
  double distance = 0;    // horizontal distance to the next station
};

struct Traverse {
  Kind kind = Kind::Open;
  std::vector<Station> stations;
};

// Whether the angle observed at station i, and the distance from station i to
// the next one, take part in the computation of a traverse of this kind.
bool UsesAngle(Kind kind, std::size_t i, std::size_t count);
bool UsesDistance(Kind kind, std::size_t i, std::size_t count);

// The a-priori precision of the observations and the limits of the closures.
struct Precision {
  double angleSeconds = 5;        // standard deviation of an angle
  double distanceFixedMm = 2;     // σD = fixed + ppm · D
  double distancePpm = 2;
  double angleLimitFactor = 10;   // angle closure limit: factor · √n seconds
  double relativeLimitK = 15000;  // total relative closure limit 1/K
};

struct Closures {
  bool hasAngleClosure = false;
  bool hasCoordinateClosure = false;
  std::size_t angleCount = 0;
  double angleSeconds = 0;       // fβ = carried − known end azimuth, seconds
  double angleLimitSeconds = 0;  // factor · √n
  double fxMm = 0, fyMm = 0, fMm = 0;
  double totalLength = 0;        // of the legs that carry coordinates, metres
  bool angleWithinLimit = true;
  bool relativeWithinLimit = true;
  bool WithinLimits() const { return angleWithinLimit && relativeWithinLimit; }
  // K of the relative closure 1/K = f / ΣD, rounded down; 0 when f is zero.
  double RelativeK() const;
};

// The closures computed from the observations as they stand.
Closures ComputeClosures(const Traverse& traverse, const Precision& precision);

struct Coordinates {
  std::vector<double> x, y;  // one per station
  std::vector<double> azimuth;  // of the leg from station i to station i + 1, one fewer
};

// The classical approximate adjustment: the angle closure spread equally over
// the angles, then the coordinate closure over the legs in proportion to
// their length. A traverse without a check is computed as observed.
Coordinates ApproximateAdjustment(const Traverse& traverse, const Closures& closures);

struct ErrorEllipse {
  double pointMm = 0;     // √(σx² + σy²)
  double majorMm = 0;     // semi-axes
  double minorMm = 0;
  double majorAzimuth = 0;  // of the major axis, degrees in [0, 180)
};

struct Adjustment {
  Coordinates coordinates;
  std::vector<ErrorEllipse> ellipses;  // one per station; zero for known ones
  std::vector<bool> adjusted;          // whether station i was an unknown
  double sigma0 = 0;                   // a-posteriori standard deviation of unit weight, seconds
  std::size_t redundancy = 0;
  int iterations = 0;
};

// Least squares by observation equations, iterated from the approximate
// coordinates: known stations fixed, the new stations' coordinates unknown,
// angles weighted 1 and distances σβ² / σD². Standard errors and ellipses
// use the a-posteriori σ0. Only for traverses with redundancy.
Adjustment LeastSquaresAdjustment(const Traverse& traverse, const Precision& precision,
                                  const Coordinates& approximate);

// Azimuth of the direction (dx, dy), X north and Y east, in [0, 360).
double DirectionAzimuth(double dx, double dy);

}  // namespace vialtrak::traverse
