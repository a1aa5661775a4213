#pragma once
// The sheet "隧道断面计算" as the tunnel commands read it: the design section
// (K3:O10), the support table (from row 13), the measured points (A:C from
// row 3), and each point's place in the section of its bore. The check of
// over- and under-break and the section drawing share this one reading.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "commands/tunnel_section.hpp"
#include "engine/alignment.hpp"
#include "host/host.hpp"

namespace vialtrak::commands::tunnel_sheet {

struct Section {
  double centreOffset = 0;  // survey centre line to tunnel centre, for the right-hand bore
  tunnel::Contour contour;
  int archArc = 1;  // the arc of the arch, whose centre the measured points are ordered about
};

struct Design {
  double height = 0;  // section origin above the design elevation
  Section normal;
  std::optional<Section> widened;
  double widenedFirst = 0;  // station range of the widening, ascending
  double widenedLast = 0;
};

struct SupportRow {
  host::CellValue rockClass;
  double first = 0;  // station range, ascending
  double last = 0;
  double extra = 0;  // lining thickness plus deformation allowance
};

// How much of a result row a point gets.
enum class Reach : unsigned char {
  NoProjection,  // D = -1
  NoElevation,   // D, E: the station lies beyond the profile
  BelowGrade,    // D, E, F
  Full,          // D .. I, and J when a support row holds the station
};

struct PointResult {
  Reach reach = Reach::NoProjection;
  int32_t support = -1;  // index into the support rows
  double station = -1;
  double x = 0;  // in the section of its bore, as seen looking forward
  double y = 0;
  double measuredRadius = 0;
  double designRadius = 0;
  double deviation = 0;   // cm
  bool mirrored = false;  // in the left bore, the mirror image of the design section
};

// `value` with `decimals` decimals, as the tunnel commands word numbers.
std::string Fixed(double value, int decimals);

// The design section; a Failure naming the cells when it describes no contour.
Design ReadDesign(host::Worksheet& sheet);
// The support table from row 13 down to the first row whose stations L and
// M are both empty; a row without a rock class has an empty one. A row with
// one station only: a Failure naming the empty cell.
std::vector<SupportRow> ReadSupports(host::Worksheet& sheet);
// Measured X, Y and Z from row 3 down to the first empty A.
std::vector<Point3> ReadMeasuredPoints(host::Host& host, host::Worksheet& sheet);
// The first support row whose station range holds `station`, or -1.
int32_t SupportHolding(const std::vector<SupportRow>& rows, double station);

// Every measured point in the section of its bore, stations and section
// coordinates rounded to the millimetre as the sheet shows them.
PointResult Evaluate(const Alignment& alignment, const Design& design, const std::vector<SupportRow>& supports,
                     TunnelBore bore, const Point3& point);
std::vector<PointResult> EvaluateAll(host::Host& host, const Alignment& alignment, const Design& design,
                                     const std::vector<SupportRow>& supports, TunnelBore bore,
                                     const std::vector<Point3>& points);

struct Survey {
  std::vector<SupportRow> supports;
  Design design;
  std::vector<PointResult> results;  // one per measured row, in sheet order
};

// The whole sheet read and every point evaluated on a copy of `alignment`.
// No measured point, a design that describes no contour, or a cell that is
// no number: a Failure the command shows as its refusal.
Survey SurveySheet(host::Host& host, const Alignment& alignment, TunnelBore bore);

}  // namespace vialtrak::commands::tunnel_sheet
