#include "exchange/design_check.hpp"

#include <cmath>
#include <cstdio>

#include "commands/commands.hpp"
#include "engine/geometry.hpp"
#include "exchange/curve_sheet.hpp"
#include "host/memory_sheet.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::exchange {

double CheckWithEngine(const DesignAlignment& design) {
  host::MemoryWorksheet scratch{std::string(kCurveSheet)};
  WriteCurveTable(scratch, design.table);
  Alignment alignment;
  std::string why;
  if (commands::LoadAlignmentFrom(scratch, alignment, &why) != 0)
    throw Failure("导入的数据无法按曲线要素表载入: " + why);

  double largest = 0;
  const DesignPiece* worst = nullptr;
  for (const DesignPiece& piece : design.pieces) {
    const Element& element = alignment.Elements.at(piece.element);
    const double from = element.StartStation + piece.offset;
    const Point3 start = PointAtStation(alignment, element, from, -1, 0);
    const Point3 end = PointAtStation(alignment, element, from + piece.length, -1, 0);
    for (const auto& [engine, own] : {std::pair{start, piece.start}, std::pair{end, piece.end}}) {
      const double gap = std::hypot(engine.X - own.X, engine.Y - own.Y);
      if (gap > largest || !std::isfinite(gap)) {
        largest = gap;
        worst = &piece;
      }
    }
  }
  if (worst != nullptr && !(largest <= 0.001)) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f mm", largest * 1000);
    throw Failure("按导入的线元算出的坐标与文件中的坐标不符, 最大相差 " + std::string(text) + " (" + worst->label + ")");
  }
  return largest;
}

}  // namespace vialtrak::exchange
