/*
 * Shared pieces of the long commands: ScreenUpdatingOff switches screen updating off and on again,
 * RowProgress counts rows, reports every 4096 and yields to the host when input waits.
 * ReadMeasuredXyz reads point rows through a RowReader, counting them with a RowProgress.
 */
#include "commands/run_support.hpp"

#include <cmath>
#include <string>

#include "commands/row_blocks.hpp"
#include "engine/geometry.hpp"
#include "engine/number_format.hpp"
#include "host/cell.hpp"

namespace vialtrak::commands {
namespace {
constexpr int64_t kProgressRows = 4096;
}

ScreenUpdatingOff::ScreenUpdatingOff(host::Host& host) : host_(host) { host_.SetScreenUpdating(false); }

ScreenUpdatingOff::~ScreenUpdatingOff() {
  // After Restore the screen is already on and nothing is done again.
  if (restored_) return;
  try {
    host_.SetScreenUpdating(true);
  } catch (...) {
    // A failure is already leaving the command; it is the one to report.
  }
}

void ScreenUpdatingOff::Restore() {
  restored_ = true;
  host_.SetScreenUpdating(true);
}

RowProgress::RowProgress(host::Host& host, std::string_view task, int64_t total)
    : host_(host), task_(task), total_(total) {}

void RowProgress::RowDone() {
  ++done_;
  if (done_ % kProgressRows == 0) host_.Progress(task_, done_, total_);
  // Input is checked on every row, so the host stays responsive between progress reports.
  if (host_.InputPending()) host_.DoEvents();
}

void RowProgress::RowsDone(int64_t done) {
  while (done_ < done) RowDone();
}

void RowProgress::Finish() {
  // Nothing is reported for fewer than 4096 rows; an unknown total 0 is replaced by the count
  // done.
  if (done_ >= kProgressRows) host_.Progress(task_, done_, total_ > 0 ? total_ : done_);
}

std::vector<Point3> ReadMeasuredXyz(host::Host& host, host::Worksheet& sheet, int32_t firstRow,
                                    std::string_view task, bool zRequired) {
  std::vector<Point3> points;
  RowReader reader(sheet, 1, 3, firstRow);
  RowProgress progress(host, task, 0);
  // Reading ends at the first empty A or past the sheet's last row.
  for (int32_t row = firstRow; row <= host::kMaxRows && !reader.IsEmpty(row, 0); ++row) {
    if (zRequired && reader.IsEmpty(row, 2))
      throw Failure(sheet.Name() + "!" + host::CellName({row, 3}) + " 缺少实测点的高程Z");
    // An empty Y or Z reads as 0 through Number.
    points.push_back({reader.Number(row, 0), reader.Number(row, 1), reader.Number(row, 2)});
    progress.RowDone();
  }
  progress.Finish();
  return points;
}

Alignment IndexedCopy(const Alignment& alignment) {
  Alignment model = alignment;
  IndexForSearch(model);
  return model;
}

Failure StationOutsideAlignment(double station) {
  return Failure("桩号 " + FormatGeneral(station) + " 不在线路范围内");
}

double Finite(double value) {
  if (!std::isfinite(value)) throw ArithmeticFailure("计算溢出: 结果不是有限数值");
  return value;
}

}  // namespace vialtrak::commands
