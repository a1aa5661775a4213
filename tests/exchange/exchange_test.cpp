// Round trips through LandXML on the exchange commands themselves: a sheet
// exported and imported again gives back its table and every point, and the
// small conversions behind the files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "engine/geometry.hpp"
#include "exchange/curve_sheet.hpp"
#include "exchange/exchange_commands.hpp"
#include "support/recording_host.hpp"

namespace vialtrak::exchange {
namespace {

// Every cell the tests write or read lies on this one sheet, in both the original host and the
// imported one.
constexpr const char* kSheet = "曲线要素表";

// One test road as PutRoad lays it out: the start point in B3/B4, the start station in B5, the
// azimuth in B6, a station break in B7/B8, and one row per element of length, start curvature and
// end curvature in F/G/H.
struct Road {
  const char* what;
  double x, y, station, azimuthDms, breakStation, breakLength;
  std::vector<std::array<double, 3>> elements;
};

// The second road has no break, so B7/B8 stay empty. Its first element goes from -1/300 to 1/500
// and so is split on import. The third road has a break with a negative length.
const Road kRoads[] = {
    {"the demo road", 3000000, 500000, 1000, 45.3, 1800, 12.5,
     {{250, 0, 0}, {80, 0, 0.002}, {300, 0.002, 0.002}, {80, 0.002, 0}, {200, 0, 0}, {60, 0, -0.0025},
      {150, -0.0025, -0.0025}, {60, -0.0025, 0}, {180, 0, 0}}},
    {"an S-curve through zero curvature, spirals between two radii", 100, -200, 0, 359.595999, 0, 0,
     {{120, -1.0 / 300, 1.0 / 500}, {40, 1.0 / 500, 1.0 / 250}, {60, 1.0 / 250, 1.0 / 250}, {30, 1.0 / 250, 1.0 / 800},
      {50, 0, 0}}},
    {"a road that starts on a curve heading north and turns through 180°", -5000.5, 7000.25, 20000, 0, 21000, -7.25,
     {{700, -1.0 / 200, -1.0 / 200}, {90, -1.0 / 200, 0}, {100, 0, 0}}},
};

// Element i goes to row 3 + i, so the demo road's nine elements fill rows 3 to 11. The four
// profile points sit at stations relative to the start: for the demo road these are 980, 1300,
// 1700 and 3000.
void PutRoad(testing::RecordingHost& host, const Road& road) {
  host.Put(kSheet, "B1", "路线");
  host.Put(kSheet, "B3", road.x);
  host.Put(kSheet, "B4", road.y);
  host.Put(kSheet, "B5", road.station);
  host.Put(kSheet, "B6", road.azimuthDms);
  // With no break both cells stay empty, and the later comparison of B7/B8 then compares two empty
  // cells.
  if (road.breakStation != 0) {
    host.Put(kSheet, "B7", road.breakStation);
    host.Put(kSheet, "B8", road.breakLength);
  }
  for (std::size_t i = 0; i < road.elements.size(); ++i) {
    const std::string row = std::to_string(3 + i);
    host.Put(kSheet, "F" + row, road.elements[i][0]);
    host.Put(kSheet, "G" + row, road.elements[i][1]);
    host.Put(kSheet, "H" + row, road.elements[i][2]);
  }
  const double profile[4][3] = {{road.station - 20, 100, 0}, {road.station + 300, 106, 6000},
                                {road.station + 700, 101.5, 9000}, {road.station + 2000, 104, 0}};
  for (int i = 0; i < 4; ++i) {
    const std::string row = std::to_string(3 + i);
    host.Put(kSheet, "I" + row, profile[i][0]);
    host.Put(kSheet, "J" + row, profile[i][1]);
    // Only the two middle profile points get a radius, so K3 and K6 stay empty. The I/J/K check
    // below needs the import to leave them empty too.
    if (i == 1 || i == 2) host.Put(kSheet, "K" + row, profile[i][2]);
  }
}

// The first element holding a continuous station.
std::size_t Holding(const Alignment& alignment, double station) {
  // A linear scan with a strict comparison. A station exactly at an element's EndStation stays in
  // that element, and anything past the last element maps to the last one.
  std::size_t i = 0;
  while (i + 1 < alignment.Elements.size() && station > alignment.Elements[i].EndStation) ++i;
  return i;
}

// Gives 0 for equal values, so two zeros never divide 0 by 0. For 100 and 101 it gives 1/101 ≈
// 0.0099. For zero against any non-zero value it gives 1.
double Relative(double a, double b) { return a == b ? 0 : std::fabs(a - b) / std::max(std::fabs(a), std::fabs(b)); }

// The rows an import of the export gives: an element whose curvature passes
// through zero goes out as two spirals split where it is zero, at
// s0 = L k1 / (k1 - k2), and comes back as two rows.
std::vector<std::array<double, 3>> ImportedRows(const Road& road) {
  std::vector<std::array<double, 3>> rows;
  for (const auto& [length, k1, k2] : road.elements) {
    // The product is negative only for a strict change of sign. An element that merely starts or
    // ends at zero curvature stays one row.
    if (k1 * k2 < 0) {
      // For the second road's first element (120, -1/300, 1/500), s0 = 120 · (1/300) / (8/1500) =
      // 75. It comes back as the rows {75, -1/300, 0} and {45, 0, 1/500}.
      const double s0 = length * k1 / (k1 - k2);
      rows.push_back({s0, k1, 0});
      rows.push_back({length - s0, 0, k2});
    } else {
      rows.push_back({length, k1, k2});
    }
  }
  return rows;
}

TEST(LandXmlRoundTrip, GivesBackTheTableAndEveryPoint) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vialtrak_round_trip_" + std::to_string(getpid()) + ".xml");
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.what);
    testing::RecordingHost original, imported;
    PutRoad(original, road);
    imported.Sheet(kSheet);
    ExportLandXml(original, file.string());
    const ImportSummary summary = ImportLandXml(imported, file.string(), std::nullopt);
    const std::vector<std::array<double, 3>> rows = ImportedRows(road);
    // The expected counts are 9 rows for the demo road, 6 for the second (five plus the split) and
    // 3 for the third.
    EXPECT_EQ(summary.elements, rows.size());
    EXPECT_LT(summary.largestGap, 1e-6);

    for (const char* cell : {"B3", "B4", "B5", "B6", "B7", "B8"})
      EXPECT_LE(Relative(original.Sheet(kSheet).Range(cell).Number(), imported.Sheet(kSheet).Range(cell).Number()),
                1e-9)
          << cell;
    EXPECT_EQ(imported.Sheet(kSheet).Range("B1").Text(), "路线");
    auto& b = imported.Sheet(kSheet);
    // Reads two rows past the expected ones, because the import must leave nothing after the last
    // element row.
    for (int row = 3; row < 3 + static_cast<int>(rows.size()) + 2; ++row) {
      const std::size_t r = static_cast<std::size_t>(row - 3);
      for (int c = 0; c < 3; ++c) {
        const char column = static_cast<char>('F' + c);
        EXPECT_EQ(b.Cell(column, row).IsEmpty(), r >= rows.size()) << column << row;
        if (r < rows.size()) {
          EXPECT_LE(Relative(rows[r][c], b.Cell(column, row).Number()), 1e-9) << column << row;
        }
      }
    }
    // Covers the four profile rows written plus two beyond them. Emptiness and value must both
    // match the original.
    for (int row = 3; row < 9; ++row)
      for (char column : {'I', 'J', 'K'}) {
        auto& a = original.Sheet(kSheet);
        EXPECT_EQ(a.Cell(column, row).IsEmpty(), b.Cell(column, row).IsEmpty()) << column << row;
        EXPECT_LE(Relative(a.Cell(column, row).Number(), b.Cell(column, row).Number()), 1e-9) << column << row;
      }

    Alignment before, after;
    // A zero result is success. Both sheets are loaded through the same loader, so the geometry is
    // compared and not just the cells.
    ASSERT_EQ(commands::LoadAlignment(original, before), 0);
    ASSERT_EQ(commands::LoadAlignment(imported, after), 0);
    const double end = before.Elements.back().EndStation;
    EXPECT_LE(Relative(end, after.Elements.back().EndStation), 1e-12);
    // The same station is looked up in each alignment on its own, because the split makes element
    // indices differ between the two.
    for (double station = before.Elements.front().StartStation; station <= end; station += 1) {
      const Point3 p = PointAtStation(before, before.Elements[Holding(before, station)], station, -1, 0);
      const Point3 q = PointAtStation(after, after.Elements[Holding(after, station)], station, -1, 0);
      // ASSERT ends this road's walk at the first station that differs, instead of reporting every
      // metre after it.
      ASSERT_LT(std::hypot(p.X - q.X, p.Y - q.Y), 1e-6) << "at continuous station " << station;
    }
  }
  std::filesystem::remove(file);
}

TEST(LandXmlRoundTrip, RefusesAVerticalCurveOfNegativeRadius) {
  testing::RecordingHost host;
  PutRoad(host, kRoads[0]);
  // K4 holds the 6000 radius of the second profile point; it is made negative here.
  host.Put(kSheet, "K4", -6000.0);
  try {
    // The path is in a folder that does not exist, so only a refusal raised before writing can
    // carry the expected message.
    ExportLandXml(host, "/nonexistent/never-written.xml");
    FAIL() << "a negative radius was written";
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("竖曲线半径为负"), std::string::npos) << failure.what();
  }
}

// From the cases: the offset is dropped once it rounds to 0.000, as with 0.0004. A station of
// 999.9996 rounds up and carries into the kilometre, giving K1+000.000. Positive offsets take R
// and negative ones take L.
TEST(SetoutPointNames, FollowStationAndOffset) {
  const struct {
    double station, offset;
    const char* name;
  } cases[] = {{1480, 12.25, "K1+480.000R12.250"}, {1480, -12.25, "K1+480.000L12.250"}, {1100, 0, "K1+100.000"},
               {5.5, 0.0004, "K0+005.500"},         {999.9996, -3, "K1+000.000L3.000"}, {23456.789, 0.001, "K23+456.789R0.001"}};
  for (const auto& c : cases) EXPECT_EQ(PointName(c.station, c.offset), c.name) << c.station << " " << c.offset;
}

}  // namespace
}  // namespace vialtrak::exchange
