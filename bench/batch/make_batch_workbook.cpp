// Writes a workbook for the batch-command benchmark: a 200-element alignment
// on the curve-element sheet and a long list on the sheet of one batch
// command. Usage: make_batch_workbook points|inverse|tunnel|slope ROWS OUT.xlsx
//
// The list is spread evenly over the whole alignment. Measured points for
// the batch inverse are computed with the engine from known stations and
// offsets, so every one of them has a projection. `tunnel` writes points
// scanned in a tunnel along the whole road, X, Y and Z on the tunnel sheet
// with its design section and the same X and Y on the batch inverse sheet,
// so that both commands can be timed on the same points. `slope` does the
// same with points measured on the ground beside the road and one section
// template of staged fill and cut slopes with a ditch, on the slope sheet.
#include <xlsxwriter.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/geometry.hpp"
#include "engine/loader.hpp"
#include "engine/profile.hpp"

namespace {

using vialtrak::Alignment;
using vialtrak::Point3;

constexpr int kGroups = 50;  // four elements each: straight, clothoid, arc, clothoid
constexpr double kStartStation = 10000;
constexpr double kStartX = 3400000, kStartY = 500000;

// The curve-element sheet's numbers by (column, row), as typed by a user.
class CurveSheet : public vialtrak::CellSource {
 public:
  void Put(char column, int32_t row, double value) { cells_[{column, row}] = value; }
  bool IsEmpty(char column, int32_t row) override { return !cells_.count({column, row}); }
  double Number(char column, int32_t row) override {
    const auto it = cells_.find({column, row});
    return it == cells_.end() ? 0 : it->second;
  }
  const std::map<std::pair<char, int32_t>, double>& Cells() const { return cells_; }

 private:
  std::map<std::pair<char, int32_t>, double> cells_;
};

// Returns the alignment's length.
double FillCurveSheet(CurveSheet& sheet) {
  sheet.Put('B', 3, kStartX);
  sheet.Put('B', 4, kStartY);
  sheet.Put('B', 5, kStartStation);
  sheet.Put('B', 6, 45.3);  // 45°30'
  sheet.Put('B', 9, 0.5);
  sheet.Put('B', 10, 20);
  int32_t row = 3;
  double length = 0;
  for (int g = 0; g < kGroups; ++g) {
    const double k = (g % 2 ? -1.0 : 1.0) / (600 + 40 * (g % 5));
    const double elements[4][3] = {{250, 0, 0}, {120, 0, k}, {180, k, k}, {120, k, 0}};
    for (const auto& e : elements) {
      sheet.Put('F', row, e[0]);
      sheet.Put('G', row, e[1]);
      sheet.Put('H', row, e[2]);
      length += e[0];
      ++row;
    }
  }
  // Profile: a vertical-intersection point every 400 m, grades of about 1 %.
  row = 3;
  for (double station = kStartStation - 400; station <= kStartStation + length + 800; station += 400, ++row) {
    sheet.Put('I', row, station);
    sheet.Put('J', row, 300 + ((row % 2) ? 4.0 : 0.0) + (row % 7) * 0.5);
    sheet.Put('K', row, 8000);
  }
  // Cross slopes: a change every 2 km, up to beyond the end.
  row = 3;
  for (double station = kStartStation; station <= kStartStation + length + 2000; station += 2000, ++row) {
    sheet.Put('L', row, station);
    sheet.Put('M', row, (row % 2) ? -2.0 : 3.0);
    sheet.Put('N', row, (row % 2) ? -2.0 : -3.0);
  }
  return length;
}

// The tunnel's design section and support row, by row of the tunnel sheet:
// the two-lane section (arch 5.5 about (0, 1.5), walls 8 about (+-2, 0)),
// H 1.5, on the centre line; one support row over the whole road.
std::map<int32_t, std::vector<std::pair<lxw_col_t, double>>> TunnelDesignRows() {
  const struct {
    const char* cell;
    double value;
  } cells[] = {{"K3", 5.5}, {"L3", 8}, {"M3", 0}, {"N3", 1.5}, {"L4", 0},          {"L5", 1.5},
               {"N4", 2},   {"N5", 0}, {"O4", -2}, {"O5", 0},  {"L13", 0},         {"M13", 1e7},
               {"N13", 0.45}, {"O13", 0.1}};
  std::map<int32_t, std::vector<std::pair<lxw_col_t, double>>> rows;
  for (const auto& c : cells)
    rows[std::atoi(c.cell + 1)].push_back({static_cast<lxw_col_t>(c.cell[0] - 'A'), c.value});
  return rows;
}

// A point of the tunnel's rock surface in section coordinates: on the arch
// or a wall, up to 10 cm either side of the design line.
std::pair<double, double> ScannedSectionPoint(long i) {
  const struct {
    double x, y, radius, firstDegrees, spanDegrees;
  } circles[] = {{0, 1.5, 5.5, 40, 100}, {-2, 0, 8, -10, 45}, {2, 0, 8, 145, 45}};
  const auto& c = circles[i % 3];
  const double degrees = c.firstDegrees + static_cast<double>(i % 97) / 97 * c.spanDegrees;
  const double r = c.radius + 0.55 + static_cast<double>(i % 21 - 10) * 0.01;
  const double a = degrees * 3.14159265358979 / 180;
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// The slope sheet's section template in row 4, N to AC: both sides over the
// whole road, roadbed half-width 7.5 m 0.5 m below the surface; fill 1:1.5
// in 8 m stages with 2 m berms, 1:1.75 below; cut 1:0.75 in 10 m stages with
// 2 m berms, 1:1 above, behind a ditch 0.6 m wide and deep, sides 1:1.
// The side (P) is left empty, -1 here.
constexpr double kSlopeTemplate[] = {0, 1e7, -1, 7.5, -0.5, 1.5, 8, 2, 1.75, 0.75, 10, 2, 1, 0.6, 0.6, 1};
constexpr lxw_col_t kColumnN = 13;

// A point measured on the ground beside the road: its offset, from inside
// the roadbed to 40 m out on either side, and its height above the design
// surface at the centre line, from 16 m below to 16 m above.
std::pair<double, double> GroundPoint(long i) {
  const double offset = (i % 2 ? 1.0 : -1.0) * (2 + static_cast<double>(i % 79) * 0.5);
  return {offset, static_cast<double>(i % 65 - 32) * 0.5};
}

bool Check(lxw_error error, const char* what) {
  if (error == LXW_NO_ERROR) return true;
  std::fprintf(stderr, "%s: %s\n", what, lxw_strerror(error));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc == 4 ? argv[1] : "";
  if (kind != "points" && kind != "inverse" && kind != "tunnel" && kind != "slope") {
    std::fprintf(stderr, "usage: %s points|inverse|tunnel|slope ROWS OUT.xlsx\n", argv[0]);
    return 2;
  }
  const bool tunnel = kind == "tunnel";
  const bool slope = kind == "slope";
  const bool inverse = kind == "inverse" || tunnel || slope;
  const long rows = std::strtol(argv[2], nullptr, 10);
  if (rows < 1 || rows > 1048000) {
    std::fprintf(stderr, "ROWS must lie between 1 and 1048000\n");
    return 2;
  }

  CurveSheet curve;
  const double length = FillCurveSheet(curve);
  Alignment alignment;
  std::string why;
  if (vialtrak::LoadAlignment(alignment, curve, &why) != 0) {
    std::fprintf(stderr, "alignment: %s\n", why.c_str());
    return 1;
  }

  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(argv[3], &options);
  if (!book) {
    std::fprintf(stderr, "cannot create %s\n", argv[3]);
    return 1;
  }
  lxw_worksheet* curveSheet = workbook_add_worksheet(book, "曲线要素表");
  lxw_worksheet* resultSheet = workbook_add_worksheet(book, "成果表");
  lxw_worksheet* pointSheet = workbook_add_worksheet(book, "批量XYZ计算");
  lxw_worksheet* inverseSheet = workbook_add_worksheet(book, "批量反算");
  workbook_add_worksheet(book, "结构物计算");
  lxw_worksheet* tunnelSheet = workbook_add_worksheet(book, "隧道断面计算");
  workbook_add_worksheet(book, "导线计算");
  lxw_worksheet* slopeSheet = workbook_add_worksheet(book, "边坡放样");
  auto tunnelDesign = tunnel ? TunnelDesignRows() : decltype(TunnelDesignRows()){};
  // constant_memory wants the cells of a sheet row by row: design cells go
  // out with the point of their row.
  const auto writeTunnelDesign = [&](int32_t upToRow) {
    while (!tunnelDesign.empty() && tunnelDesign.begin()->first <= upToRow) {
      for (const auto& [column, value] : tunnelDesign.begin()->second)
        worksheet_write_number(tunnelSheet, static_cast<lxw_row_t>(tunnelDesign.begin()->first - 1), column, value,
                               nullptr);
      if (tunnelDesign.begin()->first == 13) worksheet_write_string(tunnelSheet, 12, 10, "IV级", nullptr);
      tunnelDesign.erase(tunnelDesign.begin());
    }
  };
  (void)resultSheet;

  // constant_memory wants the cells of a sheet row by row.
  std::map<std::pair<int32_t, char>, double> byRow;
  for (const auto& [cell, value] : curve.Cells()) byRow[{cell.second, cell.first}] = value;
  for (const auto& [cell, value] : byRow) {
    worksheet_write_number(curveSheet, static_cast<lxw_row_t>(cell.first - 1),
                           static_cast<lxw_col_t>(cell.second - 'A'), value, nullptr);
  }

  const double step = length / static_cast<double>(rows);
  if (!inverse) {
    worksheet_write_number(pointSheet, 1, 3, kStartX + 100, nullptr);  // D2, F2: setup point
    worksheet_write_number(pointSheet, 1, 5, kStartY + 100, nullptr);
    worksheet_write_number(pointSheet, 1, 9, -0.3, nullptr);  // J2: height offset
  }
  for (long i = 0; i < rows; ++i) {
    const double station = kStartStation + (static_cast<double>(i) + 0.5) * step;
    if (!inverse) {
      const auto r = static_cast<lxw_row_t>(3 + i);  // from row 4
      worksheet_write_number(pointSheet, r, 0, station, nullptr);
      worksheet_write_number(pointSheet, r, 1, (i % 11 - 5) * 2.5, nullptr);
      worksheet_write_number(pointSheet, r, 2, i % 4 ? 90 : 75, nullptr);
      continue;
    }
    double s = station;
    const int32_t e = vialtrak::FindElement(alignment, s);
    const auto& element = alignment.Elements[static_cast<std::size_t>(e)];
    const Point3 centre = vialtrak::PointAtStation(alignment, element, s, -1, 0);
    const double azimuth = vialtrak::AzimuthAtStation(element.StartAzimuth, element.Length, element.StartStation,
                                                      s, element.StartCurvature, element.EndCurvature);
    const auto [x, y] = tunnel ? ScannedSectionPoint(i) : GroundPoint(i);
    const double offset = tunnel || slope ? x : (i % 13 - 6) * 2.0;
    const Point3 p = vialtrak::OffsetPoint(azimuth, 90, Point3{centre.X, centre.Y, -1}, offset, 0, 0);
    const auto r = static_cast<lxw_row_t>(2 + i);  // from row 3
    worksheet_write_number(inverseSheet, r, 0, p.X, nullptr);
    worksheet_write_number(inverseSheet, r, 1, p.Y, nullptr);
    if (tunnel) {
      worksheet_write_number(tunnelSheet, r, 0, p.X, nullptr);
      worksheet_write_number(tunnelSheet, r, 1, p.Y, nullptr);
      worksheet_write_number(tunnelSheet, r, 2, vialtrak::DesignElevation(alignment, station, 0) + 1.5 + y, nullptr);
      writeTunnelDesign(static_cast<int32_t>(r) + 1);
    }
    if (slope) {
      const auto row = static_cast<lxw_row_t>(3 + i);  // from row 4
      worksheet_write_number(slopeSheet, row, 0, p.X, nullptr);
      worksheet_write_number(slopeSheet, row, 1, p.Y, nullptr);
      worksheet_write_number(slopeSheet, row, 2, vialtrak::DesignElevation(alignment, station, 0) + y, nullptr);
      if (i == 0)
        for (lxw_col_t c = 0; c < std::size(kSlopeTemplate); ++c)
          if (kSlopeTemplate[c] != -1) worksheet_write_number(slopeSheet, row, kColumnN + c, kSlopeTemplate[c], nullptr);
    }
  }
  writeTunnelDesign(INT32_MAX);
  return Check(workbook_close(book), argv[3]) ? 0 : 1;
}
