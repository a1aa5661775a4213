#pragma once
// The layout of the workbook template: its sheets, their column widths,
// merged ranges, labels and example inputs. Commands find their sheets by
// these names and their cells by fixed A1 addresses, so this table is the
// interface between the template and the code. The template generator writes
// the workbook from this table alone.
#include <span>
#include <string_view>

namespace vialtrak {

// The sheets, in the order the template holds them.
inline constexpr std::string_view kCurveSheet = "曲线要素表";         // alignment input, route stations, single point
inline constexpr std::string_view kResultSheet = "成果表";            // station table of the route command
inline constexpr std::string_view kBatchXyzSheet = "批量XYZ计算";     // batch points by station and offset
inline constexpr std::string_view kBatchInverseSheet = "批量反算";    // batch inverse projection
inline constexpr std::string_view kStructureSheet = "结构物计算";     // structure set-out
inline constexpr std::string_view kTunnelSheet = "隧道断面计算";      // tunnel over- and under-break
inline constexpr std::string_view kTraverseSheet = "导线计算";        // traverse closures and adjustment
inline constexpr std::string_view kPiSheet = "交点法";                // the road as intersection points
inline constexpr std::string_view kSlopeStakeSheet = "边坡放样";      // catch points of fill and cut slopes

// The font of every label of the template.
inline constexpr std::string_view kLabelFont = "宋体";  // SimSun

// The width of one column or of a run of columns ("A" or "B:C"), in
// character units of the host.
struct ColumnWidth {
  std::string_view columns;
  double width;
};

// A fixed text in one cell ("C2"). A label in a merged range stands in the
// range's first cell.
struct LabelCell {
  std::string_view cell;
  std::string_view text;
};

// An example input the template opens with.
struct NumberCell {
  std::string_view cell;
  double value;
};

// A formula, with the value it shows before the host first recalculates.
struct FormulaCell {
  std::string_view cell;
  std::string_view formula;  // "=F3"
  double cachedValue;
};

// The number format of result cells: whole columns ("D" or "E:F"), so that
// every row a command writes shows it, or a block of cells ("O9:O13"). The
// code is the host's ("0.000"); cells without one show the host's General.
struct NumberFormat {
  std::string_view range;
  std::string_view code;
};

// The formats of the results, by what a number is.
namespace number_formats {
inline constexpr std::string_view kCoordinate = "0.0000";  // X, Y to 0.1 mm
inline constexpr std::string_view kStation = "0.000";
inline constexpr std::string_view kMetres = "0.000";       // lengths and offsets to the millimetre
inline constexpr std::string_view kCentimetres = "0.0";
inline constexpr std::string_view kMillimetres = "0.0";
inline constexpr std::string_view kSeconds = "0.0";
}  // namespace number_formats

struct SheetLayout {
  std::string_view name;
  std::span<const ColumnWidth> columnWidths;
  std::span<const std::string_view> mergedRanges;  // "A1:A2"
  std::span<const LabelCell> labels;
  std::span<const NumberCell> numbers;
  std::span<const FormulaCell> formulas;
  std::span<const NumberFormat> numberFormats = {};  // of the result columns; none: General
};

// The sheets in template order.
std::span<const SheetLayout> TemplateLayout();

}  // namespace vialtrak
