// "导线参数" and "平差计算": the traverse of the sheet "导线计算", checked
// against its limits and adjusted, approximately or by least squares.
#include <utility>

#include "commands/commands.hpp"
#include "commands/run_support.hpp"
#include "commands/traverse_sheet.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::commands {
namespace {

// The sheet's traverse with its closures and the approximate adjustment:
// what both commands start from.
struct Computed {
  host::Worksheet& sheet;
  TraverseInput input;
  traverse::Closures closures;
  traverse::Coordinates approximate;
};

Computed ReadAndCompute(host::Host& host) {
  host::Worksheet& sheet = host.Worksheets(kTraverseSheet);
  TraverseInput input = ReadTraverse(sheet);
  const traverse::Closures closures = traverse::ComputeClosures(input.traverse, input.precision);
  traverse::Coordinates approximate = traverse::ApproximateAdjustment(input.traverse, closures);
  return {sheet, std::move(input), closures, std::move(approximate)};
}

void Write(host::Host& host, const Computed& c, const traverse::Coordinates& xy,
           const traverse::Adjustment* adjustment) {
  ScreenUpdatingOff screen(host);
  WriteTraverse(c.sheet, c.input, {&xy, &c.closures, adjustment});
  screen.Restore();
}

}  // namespace

Outcome GuideLine(host::Host& host) {
  try {
    const Computed c = ReadAndCompute(host);
    Write(host, c, c.approximate, nullptr);
  } catch (const Failure& failure) {
    return Refuse(host, failure.what());
  }
  return Outcome::Completed();
}

// A traverse over its limits is adjusted all the same and written: the box
// names the limits, and the command has done its work.
Outcome PATB(host::Host& host) {
  try {
    const Computed c = ReadAndCompute(host);
    if (c.input.traverse.kind == traverse::Kind::Open) {
      Write(host, c, c.approximate, nullptr);
      host.MsgBox("支导线没有多余观测, 不作平差; 坐标按观测值推算, 未经检核");
      return Outcome::Completed();
    }
    const traverse::Adjustment adjustment =
        traverse::LeastSquaresAdjustment(c.input.traverse, c.input.precision, c.approximate);
    Write(host, c, adjustment.coordinates, &adjustment);
    const std::string exceeded = LimitsExceeded(c.closures, c.input.precision);
    if (!exceeded.empty()) host.MsgBox("导线超限(平差结果已写入):\r\n" + exceeded);
  } catch (const Failure& failure) {
    return Refuse(host, failure.what());
  }
  return Outcome::Completed();
}

}  // namespace vialtrak::commands
