// "展点成图": the traverse of "导线计算" as a polyline with a cross and the
// name at every point, and the computed points of "批量XYZ计算" as crosses
// labelled with station and offset, in a DXF file the user chooses
// (DXF x = east, DXF y = north).
#include <string>
#include <vector>

#include "commands/chosen_drawing.hpp"
#include "commands/commands.hpp"
#include "commands/row_blocks.hpp"
#include "commands/traverse_sheet.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::commands {
namespace {

constexpr int32_t kTraverseColour = 1;  // red
constexpr int32_t kBatchColour = 3;     // green
constexpr int32_t kBatchFirstRow = 4;

// Control points lie hundreds of metres apart, set-out points metres: each
// gets a cross and a label of its own size.
struct Mark {
  double halfCross;
  double textHeight;
  int32_t colour;
};
constexpr Mark kTraverseMark{1.0, 2.0, kTraverseColour};
constexpr Mark kBatchMark{0.25, 0.5, kBatchColour};

struct PlotPoint {
  double x, y;
  std::string label;
};

void DrawMark(drawing::Fdxf& dxf, const PlotPoint& p, const Mark& mark) {
  const double h = mark.halfCross;
  dxf.Drawline(p.y - h, p.x, 0, p.y + h, p.x, 0, mark.colour);
  dxf.Drawline(p.y, p.x - h, 0, p.y, p.x + h, 0, mark.colour);
  dxf.DrawText(p.y + h, p.x + h, 0, mark.textHeight, 0, p.label, mark.colour);
}

// The adjusted coordinates in G:H when every station row has them, else the
// traverse computed from its observations by the approximate adjustment.
std::vector<PlotPoint> TraversePoints(host::Worksheet& sheet) {
  std::vector<PlotPoint> points;
  RowReader cells(sheet, 1, 8, kTraverseFirstRow);
  bool complete = true;
  for (int32_t row = kTraverseFirstRow; row <= host::kMaxRows && !cells.IsEmpty(row, 0); ++row) {
    PlotPoint& p = points.emplace_back();
    p.label = host::AsText(cells.Value(row, 0));
    if (cells.IsEmpty(row, 6) || cells.IsEmpty(row, 7)) {
      complete = false;
      continue;
    }
    p.x = cells.Number(row, 6);
    p.y = cells.Number(row, 7);
  }
  if (complete) return points;

  const TraverseInput input = ReadTraverse(sheet);
  const traverse::Closures closures = traverse::ComputeClosures(input.traverse, input.precision);
  const traverse::Coordinates xy = traverse::ApproximateAdjustment(input.traverse, closures);
  for (std::size_t i = 0; i < points.size(); ++i) points[i].x = xy.x[i], points[i].y = xy.y[i];
  return points;
}

// Rows from 4 down to the first empty station; rows without a point (X
// empty or −1) are left out.
std::vector<PlotPoint> BatchPoints(host::Worksheet& sheet) {
  std::vector<PlotPoint> points;
  RowReader cells(sheet, 1, 5, kBatchFirstRow);
  for (int32_t row = kBatchFirstRow; row <= host::kMaxRows && !cells.IsEmpty(row, 0); ++row) {
    if (cells.IsEmpty(row, 3) || cells.Number(row, 3) == -1) continue;
    points.push_back({cells.Number(row, 3), cells.Number(row, 4),
                      host::AsText(cells.Value(row, 0)) + " " + host::AsText(cells.Value(row, 1))});
  }
  return points;
}

}  // namespace

Outcome DrawConnectPoint(host::Host& host, drawing::Fdxf& dxf) {
  return DrawIntoChosenFile(host, dxf, "展点成图失败", [&] {
    const std::vector<PlotPoint> stations = TraversePoints(host.Worksheets(kTraverseSheet));
    const std::vector<PlotPoint> batch = BatchPoints(host.Worksheets(kBatchXyzSheet));
    if (!stations.empty()) {
      dxf.Pline_Start(0, kTraverseColour);
      for (const PlotPoint& p : stations) dxf.Pline_Continue(p.y, p.x);
      dxf.Pline_End();
    }
    for (const PlotPoint& p : stations) DrawMark(dxf, p, kTraverseMark);
    for (const PlotPoint& p : batch) DrawMark(dxf, p, kBatchMark);
  });
}

}  // namespace vialtrak::commands
