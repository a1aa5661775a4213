/*
 * Proves an import before anything touches the user's workbook. The design's table is written to
 * an in-memory sheet and loaded by the same loader the commands use. The engine's plan point at
 * each piece's start and end is then compared with the coordinates the file gave. The largest gap
 * and its piece come back, or a Failure is thrown.
 */
#include "exchange/design_check.hpp"

#include <cmath>

#include "commands/commands.hpp"
#include "engine/geometry.hpp"
#include "exchange/curve_sheet.hpp"
#include "host/memory_sheet.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::exchange {

EngineDeviation CheckWithEngine(const DesignAlignment& design, double tolerance) {
  host::MemoryWorksheet scratch{std::string(kCurveSheet)};
  CurveTable table = design.table;
  // The loader wants a profile; the plane points do not depend on it.
  if (table.profile.empty()) table.profile = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  WriteCurveTable(scratch, table);
  Alignment alignment;
  std::string why;
  if (commands::LoadAlignmentFrom(scratch, alignment, &why) != 0)
    throw Failure("导入的数据无法按曲线要素表载入: " + why);

  EngineDeviation deviation;
  const DesignPiece* worst = nullptr;
  for (const DesignPiece& piece : design.pieces) {
    const Element& element = alignment.Elements.at(piece.element);
    const double from = element.StartStation;
    const Point3 start = PointAtStation(alignment, element, from, -1, 0);
    const Point3 end = PointAtStation(alignment, element, from + piece.length, -1, 0);
    for (const auto& [engine, own] : {std::pair{start, piece.start}, std::pair{end, piece.end}}) {
      const double gap = std::hypot(engine.X - own.X, engine.Y - own.Y);
      // A non-finite gap also becomes the worst, so a NaN point cannot hide behind an earlier
      // finite gap.
      if (gap > deviation.largest || !std::isfinite(gap)) {
        deviation.largest = gap;
        worst = &piece;
      }
    }
  }
  if (worst != nullptr) deviation.element = worst->label;
  // Written as !(largest <= tolerance) so that a NaN largest also throws.
  if (worst != nullptr && !(deviation.largest <= tolerance))
    throw Failure("按导入的线元算出的坐标与文件中的坐标相差 " + Millimetres(deviation.largest) + " (" + worst->label +
                  "), 超过容许的 " + Millimetres(tolerance));
  return deviation;
}

}  // namespace vialtrak::exchange
