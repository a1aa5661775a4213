/*
 * Carries out the exchange commands on the host workbook: importing a LandXML alignment into the
 * curve-element sheet, exporting the sheet's alignment as LandXML, and exporting computed setout
 * points. An import reads the chosen alignment with ReadDesign and proves it with CheckWithEngine
 * on a scratch sheet. Only then does it write the real sheet, so a refused import leaves that
 * sheet as it was. The dialog variants wrap each command in Reporting, which turns any exception
 * into a message box.
 */
#include "exchange/exchange_commands.hpp"

#include <cctype>

#include "commands/commands.hpp"
#include "exchange/curve_sheet.hpp"
#include "exchange/design_check.hpp"
#include "exchange/landxml_reader.hpp"
#include "exchange/landxml_writer.hpp"
#include "host/output_file.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::exchange {
namespace {

// Each filter is pairs of a label and its pattern, all separated by commas.
constexpr const char* kLandXmlFilter = "LandXML 文件 (*.xml),*.xml";
constexpr const char* kPointFilter =
    "CSV 点文件 (*.csv),*.csv,CASS 点文件 (*.dat),*.dat,LandXML 点文件 (*.xml),*.xml";

// The format a point file's name asks for: .dat cass, .xml LandXML, else csv.
PointFormat FormatOfName(const std::string& path) {
  // Compares the tail case-insensitively, lowering the path while the suffix is already lower
  // case: "POINTS.DAT" gives Cass. A path shorter than the suffix never matches.
  auto endsWith = [&](const char* suffix) {
    const std::string s = suffix;
    if (path.size() < s.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(path[path.size() - s.size() + i])) != s[i]) return false;
    return true;
  };
  if (endsWith(".dat")) return PointFormat::Cass;
  if (endsWith(".xml")) return PointFormat::LandXml;
  // Any other extension, or none, as in "points.txt", falls back to CSV.
  return PointFormat::Csv;
}

// Runs one menu command; its refusal becomes a message box.
template <typename Command>
Outcome Reporting(host::Host& host, const char* what, Command command) {
  // Catches every std::exception, Failure included, so a refusal from any step becomes a message
  // box with the command's name in front.
  try {
    return command();
  } catch (const std::exception& failure) {
    return Refuse(host, std::string(what) + "失败: " + failure.what());
  }
}

// The sheet the import fills; a workbook without it is not one of ours.
host::Worksheet& CurveSheet(host::Host& host) {
  try {
    return host.Worksheets(kCurveSheet);
  } catch (const Failure&) {
    throw Failure("当前工作簿不是本程序的模板工作簿 (缺少工作表\"" + std::string(kCurveSheet) +
                  "\"): 请先用启动程序或 vialtrak new 新建工作簿");
  }
}

}  // namespace

ImportSummary ImportDesign(host::Worksheet& sheet, const LandXmlDocument& document, std::size_t alignment,
                           double tolerance) {
  // ReadDesign and CheckWithEngine both run before WriteCurveTable, so a throw from either leaves
  // the sheet untouched.
  const DesignAlignment design = ReadDesign(document, alignment, tolerance);
  ImportSummary summary;
  const EngineDeviation deviation = CheckWithEngine(design, tolerance);
  WriteCurveTable(sheet, design.table);
  summary.name = design.table.name;
  summary.elements = design.table.elements.size();
  summary.profileRows = design.table.profile.size();
  summary.stubs = design.stubs;
  summary.profileNote = design.profileNote;
  // The table marks "no chain break" with station 0, so any other station counts as one.
  summary.chainBreak = design.table.chainBreakStation != 0;
  summary.largestGap = deviation.largest;
  summary.largestGapElement = deviation.element;
  return summary;
}

ImportSummary ImportLandXml(host::Host& host, const std::string& path, const std::optional<std::string>& alignment,
                            double tolerance) {
  // The sheet is looked up before the file is read, so a workbook that is not a template is
  // refused without parsing the file.
  host::Worksheet& sheet = CurveSheet(host);
  const LandXmlDocument document(path);
  return ImportDesign(sheet, document, ChooseAlignment(document, alignment), tolerance);
}

std::size_t ExportLandXml(host::Host& host, const std::string& path) {
  // The output path is checked against the workbook before anything is loaded or written.
  host::RefuseWorkbookAsOutput(host, path);
  Alignment alignment;
  std::string why;
  if (commands::LoadAlignment(host, alignment, &why) != 0) throw Failure("曲线要素表的数据无法载入: " + why);
  // B1 is read only after the load succeeds, so a sheet that does not load is refused first.
  const std::string name = host.Worksheets(kCurveSheet).Range("B1").Text();
  WriteAlignment(alignment, name, path);
  return alignment.Elements.size();
}

std::size_t ExportSetoutPoints(host::Host& host, const std::string& path, PointFormat format) {
  host::RefuseWorkbookAsOutput(host, path);
  const std::vector<SetoutPoint> points = ReadSetoutPoints(host.Worksheets(kBatchXyzSheet));
  // An empty list throws instead of writing an empty file.
  if (points.empty())
    throw Failure("\"批量XYZ计算\" 中没有算出的点 (第 4 行起 X 不为 -1 的行); 请先运行批量XYZ计算");
  WriteSetoutPoints(points, format, path);
  return points.size();
}

std::string ImportMessage(const ImportSummary& s) {
  std::string text = "已导入线形 \"" + s.name + "\": " + std::to_string(s.elements) + " 个平面线元";
  if (s.profileRows > 0) text += ", " + std::to_string(s.profileRows) + " 行纵断面";
  if (s.chainBreak) text += ", 一个断链";
  // Three decimals of millimetres: a gap of 0.0012 m reads "1.200 mm".
  text += "。与文件坐标的最大差 " + Millimetres(s.largestGap, 3);
  if (!s.largestGapElement.empty()) text += " (" + s.largestGapElement + ")";
  text += "。";
  if (s.stubs > 0) text += "略去 " + std::to_string(s.stubs) + " 个短于 1 mm 的线元。";
  text += s.profileNote;
  // Without a profile in the file the sheet keeps its own I–K rows, and the message asks for one.
  if (s.profileRows == 0) text += "文件中没有纵断面: 请在 I–K 列输入纵断面后再计算";
  return text;
}

// With several alignments in the file, the user picks one from a list of
// their names, element counts and lengths. The file is read once, for the
// list and for the import: it may be large.
Outcome ImportLandXmlByDialog(host::Host& host) {
  return Reporting(host, "导入 LandXML ", [&] {
    host::Worksheet& sheet = CurveSheet(host);
    const std::string path = host.GetOpenFilename(kLandXmlFilter, "导入 LandXML");
    // Cancelling returns before any file is read or any message is shown.
    if (path == host::kCancelled) return Outcome::Cancelled();
    const LandXmlDocument document(path);
    const std::vector<AlignmentEntry> entries = ListAlignments(document);
    std::size_t chosen = 0;
    // With one alignment or none no list is shown; ChooseAlignment then gives 0 for a single
    // alignment and throws for none.
    if (entries.size() > 1) {
      std::vector<std::string> items;
      for (std::size_t i = 0; i < entries.size(); ++i) items.push_back(AlignmentLine(entries[i], i));
      const int32_t pick = host.SelectFromList(
          "导入 LandXML", "文件中有 " + std::to_string(entries.size()) + " 个线形, 请选择要导入的一个:", items, 0);
      // A negative pick, or one past the list, counts as cancel; nothing has been written yet, so
      // the workbook is indeed unchanged.
      if (pick < 0 || static_cast<std::size_t>(pick) >= entries.size()) {
        host.MsgBox("已取消: 没有导入线形, 工作簿没有改变。");
        return Outcome::Cancelled();
      }
      chosen = static_cast<std::size_t>(pick);
    } else {
      chosen = ChooseAlignment(document, std::nullopt);  // refuses a file without alignments
    }
    // The document parsed for the list is reused for the import.
    host.MsgBox(ImportMessage(ImportDesign(sheet, document, chosen, kDefaultTolerance)));
    return Outcome::Completed();
  });
}

Outcome ExportLandXmlByDialog(host::Host& host) {
  // The save dialog runs outside Reporting: cancelling returns at once with no message box.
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
    // The format follows the chosen file's extension, not the filter that was selected in the
    // dialog.
    const std::size_t points = ExportSetoutPoints(host, path, FormatOfName(path));
    host.MsgBox("已导出 " + std::to_string(points) + " 个放样点到 " + path);
    return Outcome::Completed();
  });
}

}  // namespace vialtrak::exchange
