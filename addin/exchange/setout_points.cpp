/*
 * Reads the computed set-out rows of a worksheet and writes them as a CSV table, a comma-separated
 * point file with the code column left empty, or LandXML CgPoints. ReadSetoutPoints walks the
 * sheet from row 4 through a RowReader over columns A to F, names each point from its station and
 * offset with PointName, and then makes the names unique. WriteSetoutPoints picks the writer by
 * format: the two text formats go through AtomicFile with CRLF lines, while LandXML builds a
 * pugixml document under StartLandXml and saves it with SaveLandXml. Coordinates are written to
 * three decimals, and a missing Z leaves the field empty or is left out.
 */
#include "exchange/setout_points.hpp"

#include <cmath>
#include <cstdio>
#include <set>

#include <pugixml.hpp>

#include "commands/row_blocks.hpp"
#include "engine/number_format.hpp"
#include "exchange/landxml_writer.hpp"
#include "host/atomic_file.hpp"

namespace vialtrak::exchange {
namespace {

// The RowReader is set up from this row and the read loop starts here, so both must stay the same
// value.
constexpr int32_t kFirstRow = 4;

std::string Fixed3(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

std::string Elevation(const SetoutPoint& p) { return p.z ? Fixed3(*p.z) : std::string(); }

void MakeNamesUnique(std::vector<SetoutPoint>& points) {
  std::set<std::string> taken;
  for (SetoutPoint& p : points) {
    std::string name = p.name;
    // The first try inserts the bare name. If it is already taken, "-2", "-3" and so on are tried.
    // For example, a third "K0+100.000" becomes "K0+100.000-3" after the second one took "-2".
    for (int n = 2; !taken.insert(name).second; ++n) name = p.name + "-" + std::to_string(n);
    p.name = name;
  }
}

// CRLF lines: the instruments' and field programs' own line ends.
std::string CsvText(const std::vector<SetoutPoint>& points) {
  std::string text = "name,station,offset,X,Y,Z\r\n";
  for (const SetoutPoint& p : points)
    text += p.name + "," + FormatGeneral(p.station) + "," + FormatGeneral(p.offset) + "," + Fixed3(p.x) + "," +
            Fixed3(p.y) + "," + Elevation(p) + "\r\n";
  return text;
}

// name,code,east,north,elevation; the code stays empty.
std::string CassText(const std::vector<SetoutPoint>& points) {
  std::string text;
  for (const SetoutPoint& p : points)
    text += p.name + ",," + Fixed3(p.y) + "," + Fixed3(p.x) + "," + Elevation(p) + "\r\n";
  return text;
}

void SaveLandXmlPoints(const std::vector<SetoutPoint>& points, const std::string& path) {
  pugi::xml_document document;
  pugi::xml_node cgPoints = StartLandXml(document).append_child("CgPoints");
  for (const SetoutPoint& p : points) {
    pugi::xml_node point = cgPoints.append_child("CgPoint");
    point.append_attribute("name").set_value(p.name.c_str());
    // The CgPoint text is x (north), then y (east), then the elevation only when the point has
    // one.
    std::string text = Fixed3(p.x) + " " + Fixed3(p.y);
    if (p.z) text += " " + Fixed3(*p.z);
    point.text().set(text.c_str());
  }
  SaveLandXml(document, path);
}

}  // namespace

std::optional<PointFormat> PointFormatNamed(std::string_view name) {
  if (name == "csv") return PointFormat::Csv;
  if (name == "cass") return PointFormat::Cass;
  if (name == "landxml") return PointFormat::LandXml;
  return std::nullopt;
}

std::string PointName(double station, double offset) {
  // The station is rounded to whole millimetres before it is split. For example, 1480.0 gives
  // 1480000 mm, which prints as "K1+480.000", and -12.5 gives "-K0+012.500".
  const long long mm = std::llround(station * 1000);
  const long long absolute = mm < 0 ? -mm : mm;
  char text[96];
  std::snprintf(text, sizeof text, "%sK%lld+%03lld.%03lld", mm < 0 ? "-" : "", absolute / 1000000,
                absolute / 1000 % 1000, absolute % 1000);
  std::string name = text;
  const long long offsetMm = std::llround(offset * 1000);
  // An offset that rounds to 0 mm, such as 0.0004, gets no suffix. An offset of -3.1 gives
  // "L3.100".
  if (offsetMm != 0) {
    const long long a = offsetMm < 0 ? -offsetMm : offsetMm;
    std::snprintf(text, sizeof text, "%c%lld.%03lld", offsetMm > 0 ? 'R' : 'L', a / 1000, a % 1000);
    name += text;
  }
  return name;
}

// The rows as the batch command reads them: from row 4 down to the first
// empty or negative station.
std::vector<SetoutPoint> ReadSetoutPoints(host::Worksheet& sheet) {
  std::vector<SetoutPoint> points;
  commands::RowReader reader(sheet, 1, 6, kFirstRow);  // A to F
  // The loop stops at the first row whose column A is empty.
  for (int32_t row = kFirstRow; !reader.IsEmpty(row, 0); ++row) {
    const double station = reader.Number(row, 0);
    // A negative station ends the list, just as an empty one does.
    if (station < 0) break;
    // A row whose X is empty or -1 is skipped, but the rows below it are still read.
    if (reader.IsEmpty(row, 3) || reader.Number(row, 3) == -1) continue;
    SetoutPoint p;
    p.station = station;
    p.offset = reader.Number(row, 1);
    p.x = reader.Number(row, 3);
    p.y = reader.Number(row, 4);
    if (!reader.IsEmpty(row, 5) && reader.Number(row, 5) != -1) p.z = reader.Number(row, 5);
    p.name = PointName(p.station, p.offset);
    points.push_back(std::move(p));
  }
  // Names are made unique after every row is read, so the "-n" suffixes follow the order of the
  // sheet.
  MakeNamesUnique(points);
  return points;
}

void WriteSetoutPoints(const std::vector<SetoutPoint>& points, PointFormat format, const std::string& path) {
  // LandXML is saved through SaveLandXml. The other formats write their text with AtomicFile.
  if (format == PointFormat::LandXml) {
    SaveLandXmlPoints(points, path);
    return;
  }
  host::AtomicFile file(path);
  // Any format other than Csv that reaches this line is written as the Cass text.
  file.Write(format == PointFormat::Csv ? CsvText(points) : CassText(points));
  // Without this Commit, the destructor removes the temporary file and the target is left
  // untouched.
  file.Commit();
}

}  // namespace vialtrak::exchange
