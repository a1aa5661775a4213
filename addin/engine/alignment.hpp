#pragma once
// The road alignment held in memory: horizontal line elements with their
// derived stations, points and azimuths, the vertical curves of the profile,
// the cross-slope table and three scalars. The record field order is also the
// layout of the records in project database files.
#include <memory>
#include <vector>

namespace vialtrak {

struct Point3 {
  double X = 0;  // north
  double Y = 0;  // east
  double Z = 0;  // elevation
};

struct Element {
  double StartAzimuth = 0;    // degrees clockwise from north, [0, 360]
  double Length = 0;          // metres
  double StartCurvature = 0;  // 1/m, positive curves to the right
  double EndCurvature = 0;
  Point3 StartPoint;
  double StartStation = 0;  // continuous stationing
  Point3 EndPoint;
  double EndStation = 0;
};

struct VerticalCurve {
  double Station1 = 0, Elevation1 = 0;  // profile row before the intersection point
  double Station2 = 0, Elevation2 = 0;  // vertical-intersection point
  double Station3 = 0, Elevation3 = 0;  // profile row after it
  double BeginStation = 0;
  double BeginElevation = 0;
  double EndStation = 0;
  double Radius = 0;
  double GradeIn = 0;
  double GradeOut = 0;
  double GradeChange = 0;
};

struct CrossSlopeRow {
  double Station = 0;
  double LeftSlope = 0;   // percent
  double RightSlope = 0;  // percent
};

// The engine's station grids over the element and vertical-curve tables and
// its prepared elements (engine/station_search.hpp).
struct SearchTables;

// Lets the station searches find a row in constant time instead of scanning
// the tables, and the point operations use what they prepared once per
// element; either way they answer the same (a clothoid's point to far below
// a nanometre). IndexForSearch (geometry.hpp) builds it for the tables as
// they are at that moment, the grids only when their stations ascend; it
// counts only while the tables keep their storage and size, and a copy of
// the alignment starts without it. Code that changes stations in place in an
// indexed alignment calls IndexForSearch again; an element whose azimuth,
// length or curvatures changed is evaluated from scratch.
struct SearchIndex {
  std::shared_ptr<const SearchTables> tables;

  SearchIndex() = default;
  SearchIndex(const SearchIndex&) noexcept {}
  SearchIndex& operator=(const SearchIndex&) noexcept {
    tables.reset();
    return *this;
  }
  SearchIndex(SearchIndex&&) noexcept = default;
  SearchIndex& operator=(SearchIndex&&) noexcept = default;
};

// The one piece of engine state. The add-in owns one instance and passes it
// to the operations; a load or the open-project command replaces its content.
struct Alignment {
  std::vector<Element> Elements;
  std::vector<VerticalCurve> VerticalCurves;
  std::vector<CrossSlopeRow> CrossSlopes;
  double ChainBreakStation = -1;  // -1: no chain break
  double ChainBreakLength = 0;
  double MedianHalfWidth = 0;
  SearchIndex Search = {};  // not part of the model: how to search it
};

static_assert(sizeof(Element) == 96 && sizeof(VerticalCurve) == 104 && sizeof(CrossSlopeRow) == 24,
              "records are plain doubles without padding");

}  // namespace vialtrak
