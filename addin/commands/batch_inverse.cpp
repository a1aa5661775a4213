// The batch inverse command: the station and signed offset of every measured
// point listed on the sheet "批量反算". All rows are read before the first
// projection and all are projected before the first result is written, so a
// failure leaves the sheet as it was.
#include <array>
#include <vector>

#include "commands/commands.hpp"
#include "commands/row_blocks.hpp"
#include "commands/run_support.hpp"
#include "engine/angles.hpp"
#include "engine/geometry.hpp"
#include "engine/inverse.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::commands {
namespace {

constexpr int32_t kFirstRow = 3;
constexpr int32_t kColumnA = 1;
constexpr int32_t kColumnC = 3;

// Measured X and Y from row 3 down to the first empty A.
std::vector<Point3> ReadMeasuredPoints(host::Host& host, host::Worksheet& sheet) {
  std::vector<Point3> points;
  RowReader reader(sheet, kColumnA, 2, kFirstRow);
  RowProgress progress(host, "批量反算: 读取", 0);
  for (int32_t row = kFirstRow; row <= host::kMaxRows && !reader.IsEmpty(row, 0); ++row) {
    const double x = reader.Number(row, 0);
    const double y = reader.Number(row, 1);
    points.push_back({x, y, 0});
    progress.RowDone();
  }
  progress.Finish();
  return points;
}

// Station and offset of a point, rounded to three decimals as written;
// (-1, -1) for a point without projection.
StationOffset Project(const Alignment& alignment, const Point3& point) {
  const StationOffset foot =
      InverseProject(alignment, point, alignment.ChainBreakStation, alignment.ChainBreakLength);
  return {Finite(RoundHalfAway(foot.station, 3)), Finite(RoundHalfAway(foot.offset, 3))};
}

void WriteResults(host::Host& host, host::Worksheet& sheet, const std::vector<StationOffset>& results) {
  RowWriter writer(sheet, kColumnC, 2, kFirstRow);
  RowProgress progress(host, "批量反算: 写入", static_cast<int64_t>(results.size()));
  for (const StationOffset& result : results) {
    const std::array<double, 2> cells{result.station, result.offset};
    writer.Add(cells);
    progress.RowDone();
  }
  writer.Flush();
  progress.Finish();
}

}  // namespace

Outcome BatchInverse(host::Host& host, const Alignment& alignment) {
  return RefusingFailures(host, [&] {
    const Alignment model = IndexedCopy(alignment);
    host::Worksheet& sheet = host.Worksheets(kBatchInverseSheet);
    const std::vector<Point3> points = ReadMeasuredPoints(host, sheet);
    const std::vector<StationOffset> results =
        ComputeRows(host, "批量反算: 计算", points, [&](const Point3& point) { return Project(model, point); });
    WriteResults(host, sheet, results);
  });
}

}  // namespace vialtrak::commands
