#pragma once
// The exchange commands on the host's workbook, shared by the command line
// and the Calc menu: import a LandXML alignment into "曲线要素表", export the
// loaded alignment as LandXML, export the computed points of "批量XYZ计算".
// Refusals are Failures whose text the user sees.
#include <cstddef>
#include <optional>
#include <string>

#include "exchange/landxml_document.hpp"
#include "exchange/setout_points.hpp"
#include "host/host.hpp"
#include "host/outcome.hpp"

namespace vialtrak::exchange {

// How far the road rebuilt from the sheet may lie from the file's own
// element ends, unless the user says otherwise: 5 mm.
inline constexpr double kDefaultTolerance = 0.005;

struct ImportSummary {
  std::string name;
  std::size_t elements = 0;
  std::size_t profileRows = 0;  // 0: the file has no profile, the sheet keeps its own
  std::size_t stubs = 0;        // elements shorter than 1 mm, left out
  std::string profileNote;      // what of the profile the sheet holds otherwise than the file
  bool chainBreak = false;
  double largestGap = 0;  // metres between the design's points and the engine's
  std::string largestGapElement;
};

// Reads, checks and only then writes the sheet; an import that is refused
// leaves the sheet as it was. `alignment` chooses as ChooseAlignment does;
// `tolerance` in metres.
ImportSummary ImportLandXml(host::Host& host, const std::string& path, const std::optional<std::string>& alignment,
                            double tolerance = kDefaultTolerance);
// The same from a file already read, for the alignment at `index`.
ImportSummary ImportDesign(host::Worksheet& sheet, const LandXmlDocument& document, std::size_t index,
                           double tolerance);
// The alignment as the ordinary load gives it, under the name in B1.
std::size_t ExportLandXml(host::Host& host, const std::string& path);
// The number of points written.
std::size_t ExportSetoutPoints(host::Host& host, const std::string& path, PointFormat format);

std::string ImportMessage(const ImportSummary& summary);

// The menu commands: a file dialog, the command, and a message box for the
// outcome, success or refusal. A cancelled dialog does nothing more.
Outcome ImportLandXmlByDialog(host::Host& host);
Outcome ExportLandXmlByDialog(host::Host& host);
Outcome ExportSetoutPointsByDialog(host::Host& host);

}  // namespace vialtrak::exchange
