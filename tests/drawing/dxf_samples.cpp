// Writes drawings for an independent DXF reader to check: every entity kind
// with known values, the route drawing of the station-table command for a
// known road (a straight, then an arc to the right), and the plan drawing of
// that station table with two stations past the end of the road.
// Usage: dxf_samples FOLDER
#include <cmath>
#include <cstdio>
#include <string>

#include "commands/commands.hpp"
#include "drawing/fdxf.hpp"
#include "engine/angles.hpp"
#include "support/recording_host.hpp"

namespace {

using vialtrak::Alignment;
using vialtrak::Element;

int WriteEntities(const std::string& path) {
  vialtrak::drawing::Fdxf dxf;
  if (dxf.Begin_Dxf(path) != 0) return 1;
  dxf.Pline_Start(1, 1);
  dxf.Pline_Continue(1.5, -2);
  dxf.Pline_Continue(-0.25, 4e-5);
  dxf.Pline_End();
  dxf.DrawPoint(1, 2, 3, 4);
  dxf.Drawline(0, 0, 0, 10, -0.5, 0, 0);
  dxf.DrawText(5, 6, 0, 3, 330, "桩号K0+100", 0);
  dxf.DrawCircle(1, 1, 0, 5, 2);
  dxf.DrawArc(1, 1, 0, 5, 30, 90, 2);
  return dxf.End_Dxf();
}

// Straight from (3000, 5000) at azimuth 30 over stations 1000..1100, then an
// arc to the right of radius 200 over stations 1100..1200.
Alignment KnownRoad() {
  const double a0 = 30 * vialtrak::kPi / 180;
  Element straight;
  straight.StartAzimuth = 30;
  straight.Length = 100;
  straight.StartPoint = {3000, 5000, 0};
  straight.StartStation = 1000;
  straight.EndPoint = {3000 + 100 * std::cos(a0), 5000 + 100 * std::sin(a0), 0};
  straight.EndStation = 1100;
  Element arc;
  arc.StartAzimuth = 30;
  arc.Length = 100;
  arc.StartCurvature = arc.EndCurvature = 1.0 / 200;
  arc.StartPoint = straight.EndPoint;
  arc.StartStation = 1100;
  arc.EndStation = 1200;
  Alignment alignment;
  alignment.Elements = {straight, arc};
  return alignment;
}

bool OnlyMessageIs(const vialtrak::testing::RecordingHost& host, const std::string& expected) {
  const auto messages = host.EventsStartingWith("msgbox");
  if (messages.size() == 1 && messages[0] == expected) return true;
  for (const auto& message : messages) std::fprintf(stderr, "%s\n", message.c_str());
  return false;
}

int WriteRouteAndPlan(const std::string& routePath, const std::string& planPath) {
  vialtrak::testing::RecordingHost host;
  host.routePath = routePath;
  host.Put("曲线要素表", "B10", 20);
  for (int row = 3; row <= 20; ++row) {
    host.Sheet("曲线要素表").Cell('C', row).SetValue(7.5);
    host.Sheet("曲线要素表").Cell('E', row).SetValue(7.5);
  }
  host.Sheet("成果表");
  vialtrak::commands::RouteLists lists;
  vialtrak::drawing::Fdxf dxf;
  vialtrak::commands::AutoCalcZh(host, KnownRoad(), lists, dxf);
  if (!OnlyMessageIs(host, "msgbox[澄垣线控(砾川弧衡)]: 文件已经成功保存到 " + routePath + " ")) return 1;

  // Rows 3 to 14 hold the 12 stations; the rows the station table writes for
  // stations outside the alignment follow.
  for (const int row : {15, 16}) {
    host.Put("成果表", "A" + std::to_string(row), 1200 + 10 * (row - 14));
    for (const char column : {'B', 'C', 'D', 'E', 'F', 'G', 'H'})
      host.Put("成果表", std::string(1, column) + std::to_string(row), -1);
  }
  host.events.clear();
  host.fileAnswers.push_back(planPath);
  vialtrak::commands::AutoDrawPlan(host, lists, dxf);
  return OnlyMessageIs(host, "msgbox[澄垣线控(砾川弧衡)]: " + planPath + "\r\n绘图完毕,保存文件成功") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dxf_samples FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  if (WriteEntities(folder + "/entities.dxf") != 0) return 1;
  return WriteRouteAndPlan(folder + "/route.dxf", folder + "/plan.dxf");
}
