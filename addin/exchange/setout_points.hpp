#pragma once
// Set-out points for total stations and field software: the computed rows of
// the sheet "批量XYZ计算" as a CSV table, the plain point file of Chinese
// survey software ("name,code,east,north,elevation") or LandXML CgPoints.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.hpp"

namespace vialtrak::exchange {

enum class PointFormat { Csv, Cass, LandXml };

// "csv", "cass" or "landxml"; nullopt for anything else.
std::optional<PointFormat> PointFormatNamed(std::string_view name);

struct SetoutPoint {
  std::string name;
  double station = 0;  // as typed
  double offset = 0;
  double x = 0;  // north
  double y = 0;  // east
  std::optional<double> z;  // none where the sheet holds -1
};

// "K1+480.000R12.250": the station to the millimetre, then R or L and the
// offset; no suffix on the centre line.
std::string PointName(double station, double offset);

// The rows from row 4 down whose X is computed (not -1), named uniquely:
// a repeated name gets "-2", "-3", ...
std::vector<SetoutPoint> ReadSetoutPoints(host::Worksheet& sheet);

// Writes the file atomically; throws Failure when it cannot.
void WriteSetoutPoints(const std::vector<SetoutPoint>& points, PointFormat format, const std::string& path);

}  // namespace vialtrak::exchange
