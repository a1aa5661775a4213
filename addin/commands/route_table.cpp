// The station table and the route drawing: the station list from the station
// interval, the element starts and the end of the route; centre-line, edge
// and tick points with the tangent azimuth of every station; one result row
// per station on "成果表"; the route drawn into a DXF file.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "commands/quick_sort.hpp"
#include "commands/row_blocks.hpp"
#include "commands/run_support.hpp"
#include "drawing/drawing_scope.hpp"
#include "engine/angles.hpp"
#include "engine/failure.hpp"
#include "engine/geometry.hpp"
#include "engine/number_format.hpp"
#include "host/output_file.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::commands {
namespace {

constexpr const char* kFailureTitle = "出大问题了";
constexpr int32_t kFirstRow = 3;
constexpr int32_t kColumnC = 3;  // left half-width
constexpr int32_t kColumnD = 4;  // station
constexpr int32_t kColumnE = 5;  // right half-width
constexpr int64_t kProgressEvery = 1024;

// The length of the tick drawn to the right of the centre line at every station.
constexpr double kTickLength = 10;
constexpr double kLabelHeight = 3;

// The station interval d as the sheet gives it: read as a single-precision
// number and rounded to a whole number, ties to even. Whole intervals are
// kept in a 16-bit integer, so anything beyond its range is an overflow.
// Answers 0 for an interval that rounds to 0 (the caller's message).
double WholeInterval(host::Worksheet& elements) {
  const double typed = elements.Range("B10").Number();
  if (!(std::fabs(typed) <= FLT_MAX)) throw Failure("溢出: 桩号间距d(B10)超出单精度数的范围");
  const double whole = std::nearbyint(static_cast<double>(static_cast<float>(typed)));
  if (whole < INT16_MIN || whole > INT16_MAX)
    throw Failure("溢出: 桩号间距d(B10)必须在 -32768 到 32767 之间");
  return whole;
}

// A short chain (a negative chain length) gives the stretch after the break
// a second name: user stations from the break's continuous station up to the
// chain-break station name points that the stations ahead of the break name
// as well, and which the road's stakes carry only under those.
bool NamedTwice(const Alignment& alignment, double station) {
  const double breakStation = alignment.ChainBreakStation;
  return breakStation != -1 && alignment.ChainBreakLength < 0 &&
         station >= breakStation + alignment.ChainBreakLength && station < breakStation;
}

// The station list: grid stations at the interval d, every element start and
// the end of the route, sorted ascending; equal stations stay in the list.
// The list is in user stations: the element stations of the model are
// continuous ones and are converted before they join it, so that after a
// chain break the key points and the end are named as the user names them;
// grid stations that a short chain names twice are left out.
std::vector<double> StationList(const Alignment& alignment, double d) {
  const auto& elements = alignment.Elements;
  if (elements.empty()) throw Failure("曲线要素表中没有平曲线要素,无法计算桩号");
  const double s0 = UserStation(alignment, elements.front().StartStation);
  const double se = UserStation(alignment, elements.back().EndStation);
  // The last grid value g[m] is not used, and m is rounded (not cut): the last
  // grid station is dropped when (Se - S0) / d has a fraction of up to 0.5.
  const double m = std::nearbyint((se - s0) / d - 1);
  if (!std::isfinite(m)) throw Failure("溢出: 起终点桩号无效,无法计算桩号");
  if (m < 0) {
    throw Failure(d < 0 ? "桩号间距d(B10)不能为负数,无法计算桩号"
                        : "路线长度不足半个桩号间距,无法计算桩号,请减小桩号间距d(B10)");
  }
  const double count = m + static_cast<double>(elements.size()) + 1;
  if (count + kFirstRow - 1 > host::kMaxRows)
    throw Failure("桩号太多: " + FormatGeneral(count) + " 个桩号超出工作表的行数,请增大桩号间距d(B10)");

  std::vector<double> stations;
  stations.reserve(static_cast<std::size_t>(count));
  const auto gridCount = static_cast<int64_t>(m);
  const bool multipleOfTen = std::fmod(d, 10) == 0;
  const double g0 = multipleOfTen ? 10 * std::trunc(s0 / 10 + 1)  // the first multiple of 10 above S0
                                  : std::nearbyint(s0) + d;
  for (int64_t i = 0; i < gridCount; ++i) {
    const double station = g0 + static_cast<double>(i) * d;
    if (!NamedTwice(alignment, station)) stations.push_back(station);
  }
  for (const Element& element : elements) stations.push_back(UserStation(alignment, element.StartStation));
  stations.push_back(se);
  for (double station : stations)
    if (!std::isfinite(station)) throw Failure("溢出: 桩号无效,无法计算桩号");
  QuickSort(stations, 0, static_cast<int64_t>(stations.size()) - 1);
  return stations;
}

// Rows (from kFirstRow, up to `count`) whose C or E a formula computes.
std::vector<bool> RowsWithFormulaHalfWidths(host::Worksheet& elements, std::size_t count) {
  std::vector<bool> rows(count, false);
  const int32_t lastRow = kFirstRow + static_cast<int32_t>(count) - 1;
  for (const int32_t column : {kColumnC, kColumnE}) {
    for (const host::RangeAddress& block : elements.FormulaCells({{kFirstRow, column}, {lastRow, column}})) {
      for (int32_t row = std::max(block.first.row, kFirstRow); row <= std::min(block.last.row, lastRow); ++row)
        rows[static_cast<std::size_t>(row - kFirstRow)] = true;
    }
  }
  return rows;
}

bool PlainNumber(const host::CellValue& value) {
  return value.kind == host::CellValue::Kind::Number || value.kind == host::CellValue::Kind::Empty;
}

// Column D receives the station of each row; columns C and E of the same row
// hold its half-widths, the left one as a negative offset. A half-width that
// a formula computes may depend on the stations: it is read after the
// stations down to its row are written, as row by row. Numbers and empty
// cells cannot change, so they are read in blocks first and the stations
// between two formula rows are written in blocks: a host that pays per call
// answers a long table in few calls, with the same values. A text is read on
// its own after its station, which it names when it is no number.
void StationColumnAndHalfWidths(host::Host& host, host::Worksheet& elements, RouteLists& work) {
  const std::size_t count = work.stations.size();
  work.leftOffsets.resize(count);
  work.rightOffsets.resize(count);
  const std::vector<bool> formulaRows = RowsWithFormulaHalfWidths(elements, count);
  RowReader halfWidths(elements, kColumnC, kColumnE - kColumnC + 1, kFirstRow);
  RowWriter stations(elements, kColumnD, 1, kFirstRow);
  for (std::size_t j = 0; j < count; ++j) {
    const int32_t row = kFirstRow + static_cast<int32_t>(j);
    stations.Add(std::span<const double>(&work.stations[j], 1));
    const host::CellValue& left = halfWidths.Value(row, 0);
    const host::CellValue& right = halfWidths.Value(row, kColumnE - kColumnC);
    if (!formulaRows[j] && PlainNumber(left) && PlainNumber(right)) {
      work.leftOffsets[j] = -left.number;
      work.rightOffsets[j] = right.number;
    } else {
      stations.Flush();
      work.leftOffsets[j] = -elements.Cell('C', row).Number();
      work.rightOffsets[j] = elements.Cell('E', row).Number();
    }
    if (j % kProgressEvery == 0) host.Progress("桩号", static_cast<int64_t>(j), static_cast<int64_t>(count));
  }
  stations.Flush();
}

// Centre, tick and edge points and the tangent azimuth of every station; a
// station outside the alignment has -1 for all of them.
void RoutePoints(const Alignment& alignment, RouteLists& work) {
  const std::size_t count = work.stations.size();
  work.continuousStations = work.stations;
  work.centrePoints.resize(count);
  work.azimuths.resize(count);
  work.tickPoints.resize(count);
  work.leftPoints.resize(count);
  work.rightPoints.resize(count);
  for (std::size_t j = 0; j < count; ++j) {
    double& station = work.continuousStations[j];
    const int32_t i = FindElement(alignment, station);
    Point3 centre{-1, -1, -1};
    double azimuth = -1;
    if (i != -1) {
      const Element& element = alignment.Elements[static_cast<std::size_t>(i)];
      centre = PointAtStation(alignment, element, station, work.stations[j], 0);
      azimuth = AzimuthAtStation(element.StartAzimuth, element.Length, element.StartStation, station,
                                 element.StartCurvature, element.EndCurvature);
    }
    work.centrePoints[j] = centre;
    work.azimuths[j] = azimuth;
    // Square to the tangent, positive to the right; no elevation is used, so
    // the cross slope and the median half-width are 0.
    work.tickPoints[j] = OffsetPoint(azimuth, 90, centre, kTickLength, 0, 0);
    work.leftPoints[j] = OffsetPoint(azimuth, 90, centre, work.leftOffsets[j], 0, 0);
    work.rightPoints[j] = OffsetPoint(azimuth, 90, centre, work.rightOffsets[j], 0, 0);
  }
}

// One row A..H per station from row 3 down, in blocks: stations and points
// rounded to three decimals, the azimuth in DD.MMSS. Before pending input is
// handled the rows so far are handed to the sheet, so that it looks as if
// written row by row. Rows further down keep what they hold.
void ResultRows(host::Host& host, host::Worksheet& results, const RouteLists& work) {
  const std::size_t count = work.stations.size();
  RowWriter writer(results, 1, 8, kFirstRow);
  for (std::size_t k = 0; k < count; ++k) {
    const double row[] = {RoundHalfAway(work.stations[k], 3),       RoundHalfAway(work.leftPoints[k].X, 3),
                          RoundHalfAway(work.leftPoints[k].Y, 3),   RoundHalfAway(work.centrePoints[k].X, 3),
                          RoundHalfAway(work.centrePoints[k].Y, 3), RoundHalfAway(work.rightPoints[k].X, 3),
                          RoundHalfAway(work.rightPoints[k].Y, 3),  DegToDms(work.azimuths[k])};
    writer.Add(row);
    if (host.InputPending()) {
      writer.Flush();
      host.DoEvents();
    }
    if ((k + 1) % kProgressEvery == 0)
      host.Progress(kResultSheet, static_cast<int64_t>(k + 1), static_cast<int64_t>(count));
  }
  writer.Flush();
}

// Up to the first point outside the alignment (Y = -1), in drawing
// coordinates: DXF x is the survey Y (east), DXF y the survey X (north).
void DrawPolyline(host::Host& host, drawing::Fdxf& dxf, const std::vector<Point3>& points, int32_t colour) {
  RowProgress progress(host, "线路图", static_cast<int64_t>(points.size()));
  dxf.Pline_Start(1, colour);
  for (const Point3& point : points) {
    if (point.Y == -1) break;
    dxf.Pline_Continue(point.Y, point.X);
    progress.RowDone();
  }
  dxf.Pline_End();
}

// A 10 m tick to the right of the centre line and the station as label,
// turned to run along the tick.
void DrawTicksAndLabels(host::Host& host, drawing::Fdxf& dxf, const RouteLists& work) {
  const std::size_t count = work.stations.size();
  RowProgress progress(host, "线路图", static_cast<int64_t>(count));
  for (std::size_t j = 0; j < count; ++j) {
    const Point3& centre = work.centrePoints[j];
    if (centre.Y == -1) break;
    const Point3& tick = work.tickPoints[j];
    dxf.Drawline(centre.Y, centre.X, 0, tick.Y, tick.X, 0, 0);
    dxf.DrawText(centre.Y, centre.X, 0, kLabelHeight, 360 - work.azimuths[j],
                 FormatGeneral(work.stations[j], /*leadingZero=*/false), 0);
    progress.RowDone();
  }
  progress.Finish();
}

Outcome DrawRoute(host::Host& host, drawing::Fdxf& dxf, const std::string& path, const RouteLists& work) {
  if (dxf.Begin_Dxf(path) != 0) return Refuse(host, path + " 文件已经被打开,绘制平面图失败");
  drawing::DrawingScope drawing(dxf);
  DrawPolyline(host, dxf, work.centrePoints, 1);
  DrawPolyline(host, dxf, work.leftPoints, 3);
  DrawPolyline(host, dxf, work.rightPoints, 3);
  DrawTicksAndLabels(host, dxf, work);
  drawing.End();
  host.MsgBox("文件已经成功保存到 " + path + " ");
  return Outcome::Completed();
}

Outcome RunStationTable(host::Host& host, const Alignment& alignment, RouteLists& lists, drawing::Fdxf& dxf) {
  host::Worksheet& elements = host.Worksheets(kCurveSheet);
  const double d = WholeInterval(elements);
  if (d == 0) return Refuse(host, "桩号间距不能为零,不然会出大问题!!!");
  // A drawing that would replace the workbook is refused before the table changes.
  const std::string drawingPath = host.RouteDrawingPath();
  if (host::IsOpenWorkbook(host, drawingPath)) return Refuse(host, host::WorkbookAsOutputText(drawingPath));
  // The run works on lists of its own: a command started by the host while
  // this one passes control can then not change them under its feet.
  RouteLists work;
  work.stations = StationList(alignment, d);
  StationColumnAndHalfWidths(host, elements, work);
  RoutePoints(alignment, work);
  lists = work;

  host::Worksheet& results = host.Worksheets(kResultSheet);
  {
    ScreenUpdatingOff screen(host);
    ResultRows(host, results, work);
    screen.Restore();
  }
  return DrawRoute(host, dxf, drawingPath, work);
}

}  // namespace

Outcome AutoCalcZh(host::Host& host, const Alignment& alignment, RouteLists& lists, drawing::Fdxf& dxf) {
  try {
    return RunStationTable(host, alignment, lists, dxf);
  } catch (const Failure& failure) {
    return Refuse(host, failure.what(), kFailureTitle);
  }
}

}  // namespace vialtrak::commands
