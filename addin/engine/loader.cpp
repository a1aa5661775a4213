#include "engine/loader.hpp"

#include <exception>
#include <string>
#include <utility>

#include "engine/angles.hpp"
#include "engine/arithmetic.hpp"
#include "engine/failure.hpp"
#include "engine/geometry.hpp"
#include "engine/profile.hpp"

namespace vialtrak {

namespace {

constexpr int32_t kFirstRow = 3;
// No sheet has more rows than this; a table stops there at the latest.
constexpr int32_t kLastRow = 1048576;

// Calls readRow for each row from kFirstRow down to the first empty cell of
// the column; rows below that cell are not read.
template <typename ReadRow>
void ForEachRow(CellSource& sheet, char column, ReadRow readRow) {
  for (int32_t row = kFirstRow; row <= kLastRow && !sheet.IsEmpty(column, row); ++row) readRow(row);
}

// One vertical curve per interior profile row: rows I, J; radius K of the
// middle row.
void LoadProfile(Alignment& alignment, CellSource& sheet) {
  int32_t rows = 0;
  ForEachRow(sheet, 'I', [&rows](int32_t) { ++rows; });
  if (rows < 3) throw Failure("纵断面数据不足三行（I3 起），无法计算竖曲线");
  alignment.VerticalCurves.clear();
  for (int32_t j = 0; j + 2 < rows; ++j) {
    const int32_t row = kFirstRow + j;
    const double sta1 = sheet.Number('I', row), z1 = sheet.Number('J', row);
    const double sta2 = sheet.Number('I', row + 1), z2 = sheet.Number('J', row + 1);
    const double sta3 = sheet.Number('I', row + 2), z3 = sheet.Number('J', row + 2);
    const double radius = sheet.Number('K', row + 1);
    alignment.VerticalCurves.push_back(MakeVerticalCurve(sta1, z1, sta2, z2, sta3, z3, radius));
  }
}

void LoadCrossSlopes(Alignment& alignment, CellSource& sheet) {
  alignment.CrossSlopes.clear();
  ForEachRow(sheet, 'L', [&](int32_t row) {
    const double station = sheet.Number('L', row);
    const double left = sheet.Number('M', row);
    const double right = sheet.Number('N', row);
    alignment.CrossSlopes.push_back({station, left, right});
  });
}

// The first element starts at B3, B4 with station B5 and azimuth B6 (DD.MMSS);
// every later one at the end of the element before it.
void StartAfter(Element& element, const Element* previous, CellSource& sheet) {
  if (previous == nullptr) {
    element.StartPoint = Point3{sheet.Number('B', 3), sheet.Number('B', 4), 0};
    element.StartStation = sheet.Number('B', 5);
    element.StartAzimuth = DmsToDeg(sheet.Number('B', 6));
    return;
  }
  element.StartStation = previous->EndStation;
  element.StartPoint = previous->EndPoint;
  element.StartAzimuth = ElementEndAzimuth(previous->StartAzimuth, previous->Length, previous->StartCurvature,
                                           previous->EndCurvature);
}

void LoadElements(Alignment& alignment, CellSource& sheet) {
  alignment.Elements.clear();
  ForEachRow(sheet, 'F', [&](int32_t row) {
    Element e;
    e.Length = sheet.Number('F', row);
    // A negative length would run the element backwards and silently give
    // another road.
    if (e.Length < 0) throw Failure("F" + std::to_string(row) + " 的线元长度不能为负数");
    e.StartCurvature = sheet.Number('G', row);
    e.EndCurvature = sheet.Number('H', row);
    StartAfter(e, alignment.Elements.empty() ? nullptr : &alignment.Elements.back(), sheet);
    e.EndStation = arithmetic::Finite(e.Length + e.StartStation, "计算线元终点桩号时数值过大");
    e.EndPoint = PointAtStation(alignment, e, e.EndStation, -1, 0);
    alignment.Elements.push_back(e);
  });
}

// B7 = 0 or empty means no chain break (-1).
void LoadScalars(Alignment& alignment, CellSource& sheet) {
  const double chainBreakStation = sheet.Number('B', 7);
  alignment.ChainBreakStation = chainBreakStation == 0 ? -1 : chainBreakStation;
  alignment.ChainBreakLength = sheet.Number('B', 8);
  alignment.MedianHalfWidth = sheet.Number('B', 9);
}

}  // namespace

// The profile comes first because every element's end point asks it for an
// elevation. The new model is built aside and replaces the old one only when
// the whole sheet has loaded, so a failed load leaves the last good model.
int32_t LoadAlignment(Alignment& alignment, CellSource& sheet, std::string* why) {
  try {
    Alignment loaded;
    LoadProfile(loaded, sheet);
    LoadCrossSlopes(loaded, sheet);
    LoadElements(loaded, sheet);
    LoadScalars(loaded, sheet);
    alignment = std::move(loaded);
    IndexForSearch(alignment);
    return 0;
  } catch (const std::exception& failure) {
    if (why != nullptr) *why = failure.what();
  } catch (...) {
    if (why != nullptr) *why = "读取曲线要素表时发生未知错误";
  }
  return -1;
}

}  // namespace vialtrak
