// The plan drawing: the centre line and the two edge lines of the result
// table "成果表", as three polylines in a DXF file the user chooses. It works
// from the numbers in the sheet alone and computes nothing.
#include <string>
#include <vector>

#include "commands/chosen_drawing.hpp"
#include "commands/commands.hpp"
#include "commands/row_blocks.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::commands {
namespace {

constexpr int32_t kFirstRow = 3;

// One line of the table: the column of its X (north), followed by the
// column of its Y (east).
struct TableLine {
  char xColumn;
  int32_t colour;  // AutoCAD Colour Index
};

// The station table writes -1 into both X and Y of a station outside the
// alignment; such a row is no point of the road.
bool IsOffTheAlignment(const Point3& point) { return point.X == -1 && point.Y == -1; }

// Reads the points of one line from row 3 down to the first row whose X
// cell is empty, and draws them as a polyline of width 0 (DXF x = east,
// DXF y = north), leaving out stations outside the alignment. The three
// lines may differ in length.
void DrawTableLine(host::Worksheet& results, drawing::Fdxf& dxf, const TableLine& line,
                   std::vector<Point3>& points) {
  RowReader cells(results, line.xColumn - 'A' + 1, 2, kFirstRow);
  points.clear();
  dxf.Pline_Start(0, line.colour);
  for (int32_t row = kFirstRow; row <= host::kMaxRows; ++row) {
    if (cells.IsEmpty(row, 0)) break;
    const Point3 point{cells.Number(row, 0), cells.Number(row, 1), 0};
    if (IsOffTheAlignment(point)) continue;
    points.push_back(point);
    dxf.Pline_Continue(point.Y, point.X);
  }
  dxf.Pline_End();
}

}  // namespace

Outcome AutoDrawPlan(host::Host& host, RouteLists& lists, drawing::Fdxf& dxf) {
  return DrawIntoChosenFile(host, dxf, "绘制平面图失败", [&] {
    host::Worksheet& results = host.Worksheets(kResultSheet);
    DrawTableLine(results, dxf, {'D', 1}, lists.centrePoints);
    DrawTableLine(results, dxf, {'B', 3}, lists.leftPoints);
    DrawTableLine(results, dxf, {'F', 3}, lists.rightPoints);
  });
}

}  // namespace vialtrak::commands
