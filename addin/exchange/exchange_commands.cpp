#include "exchange/exchange_commands.hpp"

#include <cctype>
#include <cstdio>

#include "commands/commands.hpp"
#include "exchange/curve_sheet.hpp"
#include "exchange/design_check.hpp"
#include "exchange/landxml_reader.hpp"
#include "exchange/landxml_writer.hpp"
#include "host/output_file.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::exchange {
namespace {

constexpr const char* kLandXmlFilter = "LandXML 文件 (*.xml),*.xml";
constexpr const char* kPointFilter =
    "CSV 点文件 (*.csv),*.csv,CASS 点文件 (*.dat),*.dat,LandXML 点文件 (*.xml),*.xml";

// The format a point file's name asks for: .dat cass, .xml LandXML, else csv.
PointFormat FormatOfName(const std::string& path) {
  auto endsWith = [&](const char* suffix) {
    const std::string s = suffix;
    if (path.size() < s.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(path[path.size() - s.size() + i])) != s[i]) return false;
    return true;
  };
  if (endsWith(".dat")) return PointFormat::Cass;
  if (endsWith(".xml")) return PointFormat::LandXml;
  return PointFormat::Csv;
}

// Runs one menu command; its refusal becomes a message box.
template <typename Command>
Outcome Reporting(host::Host& host, const char* what, Command command) {
  try {
    return command();
  } catch (const std::exception& failure) {
    return Refuse(host, std::string(what) + "失败: " + failure.what());
  }
}

// Reads, checks and only then writes the sheet, from a file already read.
ImportSummary ImportDesign(host::Worksheet& sheet, const LandXmlDocument& document, const std::string& alignment) {
  const DesignAlignment design = ReadDesign(document, alignment);
  ImportSummary summary;
  summary.largestGap = CheckWithEngine(design);
  WriteCurveTable(sheet, design.table);
  summary.name = design.table.name;
  summary.elements = design.table.elements.size();
  summary.profileRows = design.table.profile.size();
  summary.chainBreak = design.table.chainBreakStation != 0;
  return summary;
}

}  // namespace

ImportSummary ImportLandXml(host::Host& host, const std::string& path, const std::string& alignment) {
  host::Worksheet& sheet = host.Worksheets(kCurveSheet);
  return ImportDesign(sheet, LandXmlDocument(path), alignment);
}

std::size_t ExportLandXml(host::Host& host, const std::string& path) {
  host::RefuseWorkbookAsOutput(host, path);
  Alignment alignment;
  std::string why;
  if (commands::LoadAlignment(host, alignment, &why) != 0) throw Failure("曲线要素表的数据无法载入: " + why);
  const std::string name = host.Worksheets(kCurveSheet).Range("B1").Text();
  WriteAlignment(alignment, name, path);
  return alignment.Elements.size();
}

std::size_t ExportSetoutPoints(host::Host& host, const std::string& path, PointFormat format) {
  host::RefuseWorkbookAsOutput(host, path);
  const std::vector<SetoutPoint> points = ReadSetoutPoints(host.Worksheets(kBatchXyzSheet));
  if (points.empty())
    throw Failure("\"批量XYZ计算\" 中没有算出的点 (第 4 行起 X 不为 -1 的行); 请先运行批量XYZ计算");
  WriteSetoutPoints(points, format, path);
  return points.size();
}

std::string ImportMessage(const ImportSummary& s) {
  char gap[64];
  std::snprintf(gap, sizeof gap, "%.3f mm", s.largestGap * 1000);
  return "已导入线形 \"" + s.name + "\": " + std::to_string(s.elements) + " 个平面线元, " +
         std::to_string(s.profileRows) + " 行纵断面" + (s.chainBreak ? ", 一个断链" : "") +
         "。与文件坐标的最大差 " + gap + "。";
}

// With several alignments in the file, each is offered in turn. The file is
// read once, for the names and for the import: it may be large.
Outcome ImportLandXmlByDialog(host::Host& host) {
  const std::string path = host.GetOpenFilename(kLandXmlFilter, "导入 LandXML");
  if (path == host::kCancelled) return Outcome::Cancelled();
  return Reporting(host, "导入 LandXML ", [&] {
    const LandXmlDocument document(path);
    std::string chosen;
    const std::vector<std::string> names = AlignmentNames(document);
    if (names.size() > 1) {
      for (const std::string& name : names) {
        const std::string prompt = "文件中有 " + std::to_string(names.size()) + " 个线形。导入线形 \"" + name + "\" 吗?";
        if (host.MsgBox(prompt, host::MsgButtons::YesNo) == host::MsgAnswer::Yes) {
          chosen = name;
          break;
        }
      }
      if (chosen.empty()) return Outcome::Cancelled();
    }
    host.MsgBox(ImportMessage(ImportDesign(host.Worksheets(kCurveSheet), document, chosen)));
    return Outcome::Completed();
  });
}

Outcome ExportLandXmlByDialog(host::Host& host) {
  const std::string path = host.GetSaveAsFilename("alignment.xml", kLandXmlFilter, "导出 LandXML");
  if (path == host::kCancelled) return Outcome::Cancelled();
  return Reporting(host, "导出 LandXML ", [&] {
    const std::size_t elements = ExportLandXml(host, path);
    host.MsgBox("已导出 " + std::to_string(elements) + " 个平面线元到 " + path);
    return Outcome::Completed();
  });
}

Outcome ExportSetoutPointsByDialog(host::Host& host) {
  const std::string path = host.GetSaveAsFilename("points.csv", kPointFilter, "导出放样点");
  if (path == host::kCancelled) return Outcome::Cancelled();
  return Reporting(host, "导出放样点", [&] {
    const std::size_t points = ExportSetoutPoints(host, path, FormatOfName(path));
    host.MsgBox("已导出 " + std::to_string(points) + " 个放样点到 " + path);
    return Outcome::Completed();
  });
}

}  // namespace vialtrak::exchange
