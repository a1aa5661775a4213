// The batch XYZ command: for every row of station, offset and skew angle on
// the sheet "批量XYZ计算", the point's coordinates, design elevation, cross
// slope and tangent azimuth, and its distance and azimuth from the
// instrument setup point when one is given. Every row is computed before the
// first result is written.
#include <array>
#include <utility>

#include "commands/commands.hpp"
#include "commands/row_blocks.hpp"
#include "commands/run_support.hpp"
#include "engine/angles.hpp"
#include "engine/geometry.hpp"
#include "engine/profile.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::commands {
namespace {

constexpr int32_t kFirstRow = 4;
constexpr int32_t kColumnA = 1;
constexpr int32_t kColumnD = 4;
constexpr int32_t kResultColumns = 5;          // D to H
constexpr int32_t kResultColumnsWithSetup = 7;  // D to J

bool HasSetupPoint(const BatchPointTable& table) { return table.setupPoint.X != -1; }

// The numbers of D to J for one row, as they are written.
std::array<double, kResultColumnsWithSetup> ResultCells(const BatchPointRow& row) {
  return {RoundHalfAway(row.point.X, 3), RoundHalfAway(row.point.Y, 3), RoundHalfAway(row.point.Z, 3),
          RoundHalfAway(row.crossSlope, 3), DegToDms(row.azimuth), RoundHalfAway(row.setupDistance, 3),
          DegToDms(row.setupAzimuth)};
}

// Station, offset and skew of every row, from row 4 down to the first empty
// or negative station.
void ReadPointList(host::Host& host, host::Worksheet& sheet, std::vector<BatchPointRow>& rows) {
  RowReader reader(sheet, kColumnA, 3, kFirstRow);
  RowProgress progress(host, "批量XYZ计算: 读取", 0);
  int32_t row = kFirstRow;
  double station = reader.TextFirst(row, 0);
  while (station >= 0) {
    BatchPointRow& point = rows.emplace_back();
    point.stationAsTyped = station;
    point.offset = reader.Number(row, 1);
    point.skew = reader.Number(row, 2);
    progress.RowDone();
    if (reader.IsEmpty(row + 1, 0)) break;
    station = reader.Number(row + 1, 0);
    ++row;
  }
  progress.Finish();
}

void ComputePoint(const Alignment& alignment, BatchPointTable& table, BatchPointRow& row) {
  double station = row.stationAsTyped;
  const int32_t index = FindElement(alignment, station);
  row.continuousStation = station;
  if (index < 0) {
    row.centre = row.point = {-1, -1, -1};
    row.azimuth = -1;
    row.crossSlope = 0;
  } else {
    const Element& element = alignment.Elements[static_cast<std::size_t>(index)];
    row.centre = PointAtStation(alignment, element, station, row.stationAsTyped, table.heightOffset);
    row.azimuth = AzimuthAtStation(element.StartAzimuth, element.Length, element.StartStation, station,
                                   element.StartCurvature, element.EndCurvature);
    row.crossSlope = CrossSlopeAt(alignment, row.stationAsTyped, row.offset);
    row.point = OffsetPoint(row.azimuth, row.skew, row.centre, row.offset, row.crossSlope * 0.01,
                            alignment.MedianHalfWidth);
  }
  if (HasSetupPoint(table)) {
    if (row.point.X != -1) {
      // The distance is taken first: AzimuthBetween rounds both points to
      // three decimals in place, the setup point for every later row too.
      row.setupDistance = PointDistance(table.setupPoint, row.point);
      row.setupAzimuth = AzimuthBetween(table.setupPoint, row.point);
    } else {
      row.setupDistance = row.setupAzimuth = -1;
    }
  }
  for (double cell : ResultCells(row)) Finite(cell);
}

}  // namespace

Outcome ComputeBatchPoints(host::Host& host, const Alignment& alignment, BatchPointTable& table) {
  // The run builds its own table and hands it over at the end: control passes
  // to the host between rows, and a click dispatched then may start another
  // run on `table` or load another alignment into `alignment`.
  table = {};
  BatchPointTable run;
  std::size_t completed = 0;
  try {
    const Alignment model = IndexedCopy(alignment);
    host::Worksheet& sheet = host.Worksheets(kBatchXyzSheet);
    run.heightOffset = sheet.Range("J2").Number();
    run.setupPoint.X = sheet.Range("D2").TextFirst();
    run.setupPoint.Y = sheet.Range("F2").TextFirst();
    try {
      ReadPointList(host, sheet, run.rows);
    } catch (...) {
      run.rows.clear();  // no row of a list that could not be read is written
      throw;
    }
    RowProgress progress(host, "批量XYZ计算: 计算", static_cast<int64_t>(run.rows.size()));
    for (BatchPointRow& row : run.rows) {
      ComputePoint(model, run, row);
      ++completed;
      progress.RowDone();
    }
    progress.Finish();
  } catch (const Failure& failure) {
    run.rows.resize(completed);  // the output step writes the completed rows only
    table = std::move(run);
    return Refuse(host, failure.what());
  }
  table = std::move(run);
  return Outcome::Completed();
}

Outcome WriteBatchPoints(host::Host& host, const BatchPointTable& table) {
  host::Worksheet& sheet = host.Worksheets(kBatchXyzSheet);
  ScreenUpdatingOff screen(host);
  // Rows are looked up by index on every pass: a click dispatched while
  // control is with the host may rebuild the table.
  const int32_t columns = HasSetupPoint(table) ? kResultColumnsWithSetup : kResultColumns;
  RowWriter writer(sheet, kColumnD, columns, kFirstRow);
  RowProgress progress(host, "批量XYZ计算: 写入", static_cast<int64_t>(table.rows.size()));
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const auto cells = ResultCells(table.rows[i]);
    writer.Add(std::span(cells).first(static_cast<std::size_t>(columns)));
    progress.RowDone();
  }
  writer.Flush();
  progress.Finish();
  screen.Restore();
  return Outcome::Completed();
}

}  // namespace vialtrak::commands
