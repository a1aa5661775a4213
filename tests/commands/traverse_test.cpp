/*
 * Checks the traverse commands against an independent reference computation, which includes the
 * hand closure computation, a dense least-squares adjustment and the error ellipses. Each test
 * builds a `Book`, a recording host whose sheet carries the precision and limit cells, and fills
 * one station per row from a reference `Field`. It then runs `GuideLine` (the hand computation)
 * and/or `PATB` (the adjustment) and reads the cells and message-box events back. The checks cover
 * connecting, loop, end-point-only and open traverses, limit breaches, input refusals, and stale
 * rows left by a longer traverse. `DrawConnectPoint` is checked by parsing the DXF file it saves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "drawing/dxf_reading.hpp"
#include "support/recording_host.hpp"
#include "traverse_reference.hpp"

namespace vialtrak::commands {
namespace {

using testing::RecordingHost;
namespace ref = testing::reference;

constexpr const char* kSheet = "导线计算";
// Prefix of every message-box event the commands record; tests match boxes with `rfind(prefix, 0)
// == 0`, i.e. starts-with.
constexpr const char* kApp = "msgbox[澄垣线控(砾川弧衡)]: ";

// A char plus a std::string concatenates, so Cell('G', 3) gives "G3".
std::string Cell(char column, std::size_t row) { return column + std::to_string(row); }

// A host whose sheet "导线计算" holds the template's precision and limits.
class Book {
 public:
  // O2..O4 match the last three arguments later passed to `DenseAdjustment` (5, 2, 2). O5 is the
  // angular limit factor, shown by O10 = 10·√9 for nine angles. O6 is the K of the relative limit
  // 1/K.
  Book() {
    for (auto [cell, value] : {std::pair{"O2", 5.0}, {"O3", 2.0}, {"O4", 2.0}, {"O5", 10.0}, {"O6", 15000.0}})
      host.Put(kSheet, cell, value);
  }

  // Station i goes to row 3 + i. A cell is written only when the field has that observation or
  // coordinate, so absent data leaves the cell empty, as a user would.
  void Fill(const ref::Field& f) {
    for (std::size_t i = 0; i < f.names.size(); ++i) {
      const std::size_t row = 3 + i;
      host.Put(kSheet, Cell('A', row), f.names[i].c_str());
      if (f.hasAngle[i]) host.Put(kSheet, Cell('B', row), ref::Dms(f.angleDeg[i]));
      if (f.hasDistance[i]) host.Put(kSheet, Cell('C', row), f.distance[i]);
      if (f.known[i]) host.Put(kSheet, Cell('D', row), f.truth[i].x), host.Put(kSheet, Cell('E', row), f.truth[i].y);
    }
  }

  // Reports a non-number through EXPECT, not ASSERT, so the test goes on and returns whatever
  // number the cell holds.
  double Number(char column, std::size_t row) {
    const host::CellValue v = host.At(kSheet, Cell(column, row));
    EXPECT_EQ(v.kind, host::CellValue::Kind::Number) << column << row;
    return v.number;
  }
  bool Empty(const std::string& cell) { return host.At(kSheet, cell).kind == host::CellValue::Kind::Empty; }
  std::string Text(const std::string& cell) { return host.At(kSheet, cell).text; }

  // Azimuth in degrees from a DD.MMSS cell.
  double Degrees(char column, std::size_t row) {
    const double dms = Number(column, row);
    // The 1e-9 keeps a value like 120.30 from flooring the minutes to 29 when (dms - d) * 100
    // comes out as 29.999… in binary.
    const double d = std::floor(dms), m = std::floor((dms - d) * 100 + 1e-9);
    // Example: 120.3015 gives d = 120, m = 30 and seconds (30.15 - 30)·100 = 15, so 120 + 0.5 +
    // 15/3600 ≈ 120.50417.
    return d + m / 60 + ((dms - d) * 100 - m) * 100 / 3600;
  }

  void ExpectCoordinates(const std::vector<ref::Point>& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("station " + std::to_string(i));
      // The 0.00006 tolerance accepts coordinates that agree to four decimals.
      EXPECT_NEAR(Number('G', 3 + i), expected[i].x, 0.00006);
      EXPECT_NEAR(Number('H', 3 + i), expected[i].y, 0.00006);
    }
  }

  RecordingHost host;
  drawing::Fdxf dxf;
};

// True coordinates: from the start point B, legs of the given lengths turning
// by the given angles; A lies behind B, and `endLegs` more points follow.
std::vector<ref::Point> Walk(ref::Point a, ref::Point b, const std::vector<std::pair<double, double>>& legs) {
  // Azimuths are in degrees, measured from the X axis (cos gives the x step). Each turn adds to
  // the running azimuth, so it is a deflection from the previous leg.
  std::vector<ref::Point> p{a, b};
  double azimuth = ref::Azimuth(a, b);
  for (auto [turn, length] : legs) {
    azimuth += turn;
    p.push_back({p.back().x + length * std::cos(azimuth * ref::kDeg), p.back().y + length * std::sin(azimuth * ref::kDeg)});
  }
  return p;
}

// Gives n names: "A", "B", then P1 to P(n-2); callers rename the last ones where they are known.
std::vector<std::string> Names(std::size_t n) {
  std::vector<std::string> names{"A", "B"};
  for (std::size_t i = 2; i < n; ++i) names.push_back("P" + std::to_string(i - 1));
  return names;
}

// These two tables hold the observation errors given to `ref::Observe`. The angle table has ten
// entries and the distance table has eight.
const std::vector<double> kAngleErrors = {2.1, -3.4, 1.7, -0.8, 4.2, -2.5, 1.1, -1.9, 3.0, -1.2};
const std::vector<double> kDistanceErrors = {2.0, -1.5, 3.1, -2.2, 0.9, -2.8, 1.6, -0.7};

// Eight legs from B to C along a road, C to D as the end orientation.
ref::Field Connecting(const std::vector<double>& angleErrors = kAngleErrors,
                      const std::vector<double>& distanceErrors = kDistanceErrors) {
  // The walk gives eleven points: A, B, P1..P7, and two end points that are renamed C and D.
  const auto truth = Walk({3421050.112, 512330.487}, {3421203.915, 512611.204},
                          {{12.5, 286.4}, {-21.3, 312.8}, {8.7, 245.1}, {15.2, 398.6}, {-9.4, 276.3},
                           {-14.1, 331.9}, {6.3, 264.7}, {18.8, 301.2}, {-35.0, 420.0}});
  std::vector<bool> known(truth.size(), false);
  // Only the back-sight, the start, the end point and the end orientation are known.
  known[0] = known[1] = known[truth.size() - 2] = known[truth.size() - 1] = true;
  auto names = Names(truth.size());
  names[truth.size() - 2] = "C", names[truth.size() - 1] = "D";
  // The fourth argument equals the number of measured legs from B, here eight (B to C through
  // P1..P7). The loop, end-only and short traverses below follow the same count.
  return ref::Observe(names, truth, known, truth.size() - 3, angleErrors, distanceErrors);
}

void ExpectEllipses(Book& t, const ref::Field& f, const ref::LeastSquares& expected) {
  for (std::size_t i = 0; i < f.truth.size(); ++i) {
    SCOPED_TRACE("station " + std::to_string(i));
    const std::size_t row = 3 + i;
    if (f.known[i]) {
      // Known stations get no ellipse, so I..L must stay empty there.
      for (char c : {'I', 'J', 'K', 'L'}) EXPECT_TRUE(t.Empty(Cell(c, row)));
      continue;
    }
    const ref::Ellipse& e = expected.ellipse[i];
    EXPECT_NEAR(t.Number('I', row), e.point, 0.051);
    EXPECT_NEAR(t.Number('J', row), e.major, 0.051);
    EXPECT_NEAR(t.Number('K', row), e.minor, 0.051);
    // An ellipse axis reads the same 180° apart, so the difference is doubled, wrapped to ±180 and
    // halved; this compares the azimuths modulo 180.
    EXPECT_NEAR(ref::Wrap180(2 * (t.Degrees('L', row) - e.azimuth)) / 2, 0, 0.002);
  }
}

TEST(TraverseTest, ConnectingTraverseByHandAndByLeastSquares) {
  Book b;
  const ref::Field f = Connecting();
  b.Fill(f);
  GuideLine(b.host);
  // A clean run records no message box at all.
  EXPECT_TRUE(b.host.EventsStartingWith("msgbox").empty());

  const ref::HandResult hand = ref::HandComputation(f, true, true);
  const double fMm = std::hypot(hand.fxMm, hand.fyMm);
  EXPECT_EQ(b.Text("O8"), "附合导线");
  EXPECT_NEAR(b.Number('O', 9), hand.fBetaSec, 0.051);
  // Nine angles, B through C, times O5 = 10.
  EXPECT_NEAR(b.Number('O', 10), 10 * std::sqrt(9.0), 0.051);
  EXPECT_NEAR(b.Number('O', 11), hand.fxMm, 0.051);
  EXPECT_NEAR(b.Number('O', 12), hand.fyMm, 0.051);
  EXPECT_NEAR(b.Number('O', 13), fMm, 0.051);
  // The ratio is total length in millimetres over the linear closure in millimetres, floored and
  // written as "1/N".
  EXPECT_EQ(b.Text("O14"), "1/" + std::to_string(static_cast<long long>(std::floor(hand.sumLength * 1000 / fMm))));
  EXPECT_TRUE(b.Empty("O15"));
  EXPECT_EQ(b.Text("O16"), "合格");
  b.ExpectCoordinates(hand.xy);
  for (std::size_t i = 0; i + 1 < f.truth.size(); ++i)
    EXPECT_NEAR(ref::Wrap180(b.Degrees('F', 3 + i) - hand.azimuth[i]) * 3600, 0, 0.01) << i;
  // n stations have n - 1 legs, so column F holds azimuths in rows 3..n+1; row n + 2 must stay
  // empty.
  EXPECT_TRUE(b.Empty(Cell('F', 2 + f.truth.size())));

  PATB(b.host);
  EXPECT_TRUE(b.host.EventsStartingWith("msgbox").empty());
  // The adjustment starts from the hand coordinates and uses the same weights that O2..O4 hold.
  const ref::LeastSquares ls = ref::DenseAdjustment(f, hand.xy, 5, 2, 2);
  b.ExpectCoordinates(ls.xy);
  ExpectEllipses(b, f, ls);
  EXPECT_NEAR(b.Number('O', 15), ls.sigma0, 0.0051);
  EXPECT_NEAR(b.Number('O', 9), hand.fBetaSec, 0.051);  // closures of the observations, as before
  EXPECT_EQ(b.Text("O16"), "合格");
  for (std::size_t i = 0; i + 1 < f.truth.size(); ++i)
    EXPECT_NEAR(ref::Wrap180(b.Degrees('F', 3 + i) - ref::Azimuth(ls.xy[i], ls.xy[i + 1])) * 3600, 0, 0.02) << i;

  // The adjusted points lie within a couple of centimetres of the truth.
  for (std::size_t i = 2; i + 2 < f.truth.size(); ++i) EXPECT_LT(ref::Length(ls.xy[i], f.truth[i]), 0.02) << i;
}

// A loop from B round back to B, closed on the orientation to A; a traverse
// ending on a point without orientation; an open one.
TEST(TraverseTest, LoopWithoutOrientationAndOpen) {
  const ref::Point a{2508113.441, 440276.918}, start{2508302.706, 440561.337};
  auto loop = Walk(a, start, {{50, 300.0}, {72, 295.6}, {78, 288.4}, {66, 301.9}});
  // Ensures the last walked point is well away from B, so the added closing leg to B is a real
  // measured distance.
  ASSERT_GT(ref::Length(loop.back(), start), 100);
  loop.push_back(start), loop.push_back(a);  // back to B, looking at A again
  std::vector<bool> known(loop.size(), false);
  known[0] = known[1] = known[loop.size() - 2] = known[loop.size() - 1] = true;
  auto names = Names(loop.size());
  names[loop.size() - 2] = "B", names[loop.size() - 1] = "A";
  // Five legs are measured: B, P1..P4, back to B.
  const ref::Field closed = ref::Observe(names, loop, known, loop.size() - 3, kAngleErrors, kDistanceErrors);
  {
    SCOPED_TRACE("loop");
    Book b;
    b.Fill(closed);
    PATB(b.host);
    const auto hand = ref::HandComputation(closed, true, true);
    const auto ls = ref::DenseAdjustment(closed, hand.xy, 5, 2, 2);
    b.ExpectCoordinates(ls.xy);
    ExpectEllipses(b, closed, ls);
    EXPECT_EQ(b.Text("O8"), "附合导线");
    EXPECT_NEAR(b.Number('O', 9), hand.fBetaSec, 0.051);
    EXPECT_NEAR(b.Number('O', 11), hand.fxMm, 0.051);
  }

  auto line = Walk(a, start, {{10, 260.0}, {-15, 310.0}, {20, 280.0}, {-5, 330.0}, {12, 290.0}, {-8, 305.0}});
  std::vector<bool> endOnly(line.size(), false);
  // A, B and the last point are known; there is no point beyond it, so no angle is observed there.
  endOnly[0] = endOnly[1] = endOnly.back() = true;
  const ref::Field noOrientation =
      ref::Observe(Names(line.size()), line, endOnly, line.size() - 2, kAngleErrors, kDistanceErrors);
  std::vector<bool> startOnly(line.size(), false);
  // Only A and B are known, which makes an open traverse with no check.
  startOnly[0] = startOnly[1] = true;
  const ref::Field open =
      ref::Observe(Names(line.size()), line, startOnly, line.size() - 2, kAngleErrors, kDistanceErrors);
  {
    SCOPED_TRACE("without orientation");
    Book b;
    b.Fill(noOrientation);
    GuideLine(b.host);
    // The flags passed to `HandComputation` match the field: both true when there is an end
    // orientation, only the second when there is an end point alone, and neither for the open
    // line.
    const auto hand = ref::HandComputation(noOrientation, false, true);
    b.ExpectCoordinates(hand.xy);
    EXPECT_EQ(b.Text("O8"), "附合导线(无定向)");
    // Without an end orientation there is no angular closure and no angular limit.
    EXPECT_TRUE(b.Empty("O9") && b.Empty("O10"));
    EXPECT_NEAR(b.Number('O', 11), hand.fxMm, 0.051);
    EXPECT_NEAR(b.Number('O', 12), hand.fyMm, 0.051);
    EXPECT_EQ(b.Text("O16"), "合格");
    PATB(b.host);
    const auto ls = ref::DenseAdjustment(noOrientation, hand.xy, 5, 2, 2);
    b.ExpectCoordinates(ls.xy);
    ExpectEllipses(b, noOrientation, ls);
    EXPECT_NEAR(b.Number('O', 15), ls.sigma0, 0.0051);
  }
  {
    SCOPED_TRACE("open");
    Book b;
    b.Fill(open);
    GuideLine(b.host);
    const auto hand = ref::HandComputation(open, false, false);
    b.ExpectCoordinates(hand.xy);
    EXPECT_EQ(b.Text("O8"), "支导线");
    EXPECT_TRUE(b.Empty("O9") && b.Empty("O11") && b.Empty("O14"));
    EXPECT_EQ(b.Text("O16"), "支导线无检核条件, 坐标未经检核");
    PATB(b.host);
    // `PATB` leaves the hand coordinates in place, writes no ellipse and no unit weight error, and
    // reports why in exactly one box.
    b.ExpectCoordinates(hand.xy);
    EXPECT_TRUE(b.Empty("I5") && b.Empty("O15"));
    EXPECT_EQ(b.host.EventsStartingWith("msgbox"),
              std::vector<std::string>{std::string(kApp) + "支导线没有多余观测, 不作平差; 坐标按观测值推算, 未经检核"});
  }
}

// A blunder in one angle, then in one distance: the adjustment is written
// all the same, with "超限" and a box that names the limit.
TEST(TraverseTest, OverTheLimits) {
  std::vector<double> blunder = kAngleErrors;
  // Adds a blunder of 40 to the fifth angle's error, in the units `ref::Observe` uses.
  blunder[4] += 40;
  const struct {
    std::vector<double> angleErrors, distanceErrors;
    double relativeLimitK;
    std::string message;
  } cases[] = {
      {blunder, kDistanceErrors, 2000, "角度闭合差 "},
      {kAngleErrors, {2.0, -1.5, 3.1, 250.0, 0.9, -2.8, 1.6, -0.7}, 15000, "全长相对闭合差 1/"},
  };
  // The first case lowers K to 2000 and the second keeps 15000, and each case must name a single
  // limit. The coordinates are still the adjusted ones.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Book b;
    const ref::Field f = Connecting(c.angleErrors, c.distanceErrors);
    b.Fill(f);
    b.host.Put(kSheet, "O6", c.relativeLimitK);
    PATB(b.host);
    const auto hand = ref::HandComputation(f, true, true);
    b.ExpectCoordinates(ref::DenseAdjustment(f, hand.xy, 5, 2, 2).xy);
    EXPECT_EQ(b.Text("O16"), "超限");
    const auto boxes = b.host.EventsStartingWith("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(std::string(kApp) + "导线超限(平差结果已写入):\r\n" + c.message, 0), 0u) << boxes[0];
    // The message prefix itself contains one "\r\n", so exactly one '\n' means only one limit line
    // follows.
    EXPECT_EQ(std::count(boxes[0].begin(), boxes[0].end(), '\n'), 1) << "one limit named";
  }
}

// Bad input stops the command before anything is written, with a box that
// names the cell or the rows.
TEST(TraverseTest, BadInputIsRefusedBeforeWriting) {
  const ref::Field f = Connecting();
  const struct {
    std::vector<const char*> cleared;
    std::vector<std::pair<const char*, const char*>> typed;
    const char* message;
  } cases[] = {
      {{"B6"}, {}, "导线计算!B6 缺少观测左角"},
      {{"C9"}, {}, "导线计算!C9 缺少边长"},
      {{}, {{"C7", "三百米"}}, "类型不匹配: 工作表\"导线计算\"的单元格 C7"},
      {{}, {{"B5", "120.6012"}}, "导线计算!B5 的观测左角 120.6012 不是度.分秒: 分和秒都应小于60"},
      {{}, {{"B5", "120.1275"}}, "导线计算!B5 的观测左角 120.1275 不是度.分秒"},
      {{}, {{"B5", "360.0000"}}, "导线计算!B5 的观测左角应在0到360度之间"},
      {{}, {{"C4", "-12"}}, "导线计算!C4 的边长必须大于0"},
      {{"D4"}, {}, "导线计算: 第4行只填了X和Y中的一个"},
      {{}, {{"D7", "3421500"}}, "导线计算: 第7行只填了X和Y中的一个"},
      {{}, {{"O2", "0"}}, "导线计算!O2 必须大于0"},
      {{"D4", "E4"}, {}, "导线计算: 第4行必须是已知点(第3行为后视已知点, 第4行为起算已知点), 请填写X和Y"},
      {{}, {{"D7", "3421500"}, {"E7", "512900"}},
       "导线计算: 第7行是已知点, 但已知点只能是开头两行和最后一行或最后两行"},
      {{"D13", "E13"}, {}, "导线计算: 第12行是已知点"},  // the end point known, the row after it not
      {{"A5"}, {}, "导线计算: 从第3行起至少要有三个点"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Both commands must refuse the same input with the same box; each run gets a fresh `Book`.
    for (auto command : {GuideLine, PATB}) {
      Book b;
      b.Fill(f);
      // Clearing rather than putting an empty value makes the cell read as Empty, like a blank
      // cell.
      for (const char* cell : c.cleared) b.host.Sheet(kSheet).Range(cell).ClearContents();
      for (auto [cell, text] : c.typed) b.host.Put(kSheet, cell, text);
      command(b.host);
      const auto boxes = b.host.EventsStartingWith("msgbox");
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].rfind(std::string(kApp) + c.message, 0), 0u) << boxes[0];
      // G3, O8 and O16 are among the first results written, so empty cells there show the command
      // stopped before writing.
      EXPECT_TRUE(b.Empty("G3") && b.Empty("O8") && b.Empty("O16"));
    }
  }
}

// A shorter traverse after a longer one leaves no results of the old one.
TEST(TraverseTest, AShorterTraverseClearsTheOldRows) {
  Book b;
  b.Fill(Connecting());
  PATB(b.host);
  // J10 is filled by the adjustment of the eleven-station traverse, which runs to row 13.
  ASSERT_FALSE(b.Empty("J10"));
  for (std::size_t row = 3; row <= 13; ++row)
    for (char c : {'A', 'B', 'C', 'D', 'E'}) b.host.Sheet(kSheet).Range(Cell(c, row)).ClearContents();
  const auto line = Walk({100, 100}, {200, 100}, {{10, 100}, {10, 100}});
  // Four stations with a known end point and zero errors, so the result lies only in rows 3..6.
  b.Fill(ref::Observe(Names(4), line, {true, true, false, true}, 2, {0}, {0}));
  GuideLine(b.host);
  EXPECT_FALSE(b.Empty("G6"));
  EXPECT_TRUE(b.Empty("I5"));  // no ellipse left from the adjustment before
  // Every result column below the new last station must have been cleared, even though input there
  // was cleared by hand.
  for (std::size_t row = 7; row <= 13; ++row)
    for (char c : {'F', 'G', 'H', 'I', 'J', 'K', 'L'}) EXPECT_TRUE(b.Empty(Cell(c, row))) << c << row;
}

struct DxfEntity {
  std::string type;
  std::vector<std::pair<int, std::string>> pairs;
  // Returns the first pair with the code; if the code is absent the result is NaN, so comparisons
  // with it fail.
  double Real(int code) const {
    for (const auto& [c, v] : pairs)
      if (c == code) return std::stod(v);
    return NAN;
  }
};

// The entities of a drawing as group-code pairs; vertices stay entities of their own.
std::vector<DxfEntity> Entities(const std::string& path) {
  const auto lines = testing::DxfEntityLines(path);
  std::vector<DxfEntity> entities;
  // Lines come in code/value pairs; a trailing odd line is ignored, and pairs before the first 0
  // code are dropped.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const int code = std::stoi(lines[i]);
    if (code == 0)
      entities.push_back({lines[i + 1], {}});
    else if (!entities.empty())
      entities.back().pairs.emplace_back(code, lines[i + 1]);
  }
  return entities;
}

// The traverse as a polyline through G:H (or through the coordinates
// computed from the observations when G:H are empty), a cross and the name
// at every station, and the computed batch points with station and offset.
TEST(DrawConnectPointTest, TraverseAndBatchPoints) {
  const ref::Field f = Connecting();
  testing::ScratchFolder folder;
  const std::string path = folder.File("points.dxf");
  const char* kBatch = "批量XYZ计算";
  for (bool adjusted : {true, false}) {
    SCOPED_TRACE(adjusted ? "adjusted" : "computed");
    Book b;
    b.Fill(f);
    if (adjusted) PATB(b.host);
    // When only the hand computation has run, G:H are empty and the drawing falls back to
    // coordinates computed from the observations.
    const std::vector<ref::Point> expected =
        adjusted ? ref::DenseAdjustment(f, ref::HandComputation(f, true, true).xy, 5, 2, 2).xy
                 : ref::HandComputation(f, true, true).xy;
    b.host.Put(kBatch, "A4", 1250.0), b.host.Put(kBatch, "B4", -3.5);
    b.host.Put(kBatch, "D4", 3421300.25), b.host.Put(kBatch, "E4", 512700.75);
    // Row 5 has no offset in B5; the expected texts contain no label for station 1260.
    b.host.Put(kBatch, "A5", 1260.0), b.host.Put(kBatch, "D5", -1.0), b.host.Put(kBatch, "E5", -1.0);
    b.host.Put(kBatch, "A6", 1270.0), b.host.Put(kBatch, "B6", 2.0);
    b.host.Put(kBatch, "D6", 3421310.0), b.host.Put(kBatch, "E6", 512710.0);
    b.host.Put(kBatch, "D8", 1.0), b.host.Put(kBatch, "E8", 1.0);  // below the first empty station
    // Events from `PATB` are discarded so only the save dialog and the final box are compared.
    b.host.events.clear();
    // Queued answer for the save dialog; without it the dialog counts as cancelled, as the next
    // test shows.
    b.host.fileAnswers.push_back(path);
    DrawConnectPoint(b.host, b.dxf);
    EXPECT_EQ(b.host.events, (std::vector<std::string>{"save: *.dxf | 保存为CAD图形",
                                                      std::string(kApp) + path + "\r\n绘图完毕,保存文件成功"}));

    const auto entities = Entities(path);
    std::vector<ref::Point> vertices;
    std::vector<std::string> texts;
    std::size_t lines = 0;
    for (const DxfEntity& e : entities) {
      // Group 20 is read as x and group 10 as y: the traverse's X is drawn on the drawing's
      // vertical axis.
      if (e.type == "VERTEX") vertices.push_back({e.Real(20), e.Real(10)});
      if (e.type == "TEXT")
        for (const auto& [code, value] : e.pairs)
          if (code == 1) texts.push_back(value);
      lines += e.type == "LINE";
    }
    ASSERT_EQ(vertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(vertices[i].x, expected[i].x, 0.00006) << i;
      EXPECT_NEAR(vertices[i].y, expected[i].y, 0.00006) << i;
    }
    std::vector<std::string> names = f.names;
    names.insert(names.end(), {"1250 -3.5", "1270 2"});
    EXPECT_EQ(texts, names);
    // Two LINE entities per label, forming the cross at each station and batch point.
    EXPECT_EQ(lines, 2 * names.size());
  }
}

TEST(DrawConnectPointTest, CancelledOrUnreadable) {
  testing::ScratchFolder folder;
  Book b;
  b.host.Sheet("批量XYZ计算");
  // No file answer is queued, so the save dialog is cancelled and nothing beyond it is recorded.
  DrawConnectPoint(b.host, b.dxf);  // cancelled
  EXPECT_EQ(b.host.events, std::vector<std::string>{"save: *.dxf | 保存为CAD图形"});

  // Stations without coordinates and without observations: the reason is
  // shown and no file is left behind.
  b.host.Put(kSheet, "A3", "A"), b.host.Put(kSheet, "A4", "B"), b.host.Put(kSheet, "A5", "P1");
  b.host.events.clear();
  const std::string path = folder.File("points.dxf");
  b.host.fileAnswers.push_back(path);
  DrawConnectPoint(b.host, b.dxf);
  // The save dialog is shown first; the refusal box comes second, and no file exists afterwards.
  ASSERT_EQ(b.host.events.size(), 2u);
  EXPECT_EQ(b.host.events[1].rfind(std::string(kApp) + "导线计算: 第3行、第4行必须是已知点", 0), 0u) << b.host.events[1];
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace vialtrak::commands
