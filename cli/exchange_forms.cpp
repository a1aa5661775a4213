// The exchange forms: `vialtrak landxml-import`, `landxml-export` and
// `export-points`, the same commands as the Calc menu "Vialtrak".
#include <ostream>

#include "cli/arguments.hpp"
#include "cli/cli_host.hpp"
#include "cli/form_table.hpp"
#include "cli/forms.hpp"
#include "cli/workbook_io.hpp"
#include "exchange/exchange_commands.hpp"
#include "exchange/landxml_reader.hpp"

namespace vialtrak::cli {
namespace {

constexpr const FormSpec& kImportForm = FormNamed("landxml-import");
constexpr const FormSpec& kExportForm = FormNamed("landxml-export");
constexpr const FormSpec& kPointsForm = FormNamed("export-points");

constexpr std::string_view kImportAbout =
    "把 LandXML 1.1/1.2 文件中的一个线形填入\"曲线要素表\", 然后保存工作簿:\n"
    "B1 线路名称, B3/B4 起点坐标, B5 起点桩号, B6 起点方位角(度.分秒), B7/B8 断链,\n"
    "F–H 平曲线要素(直线、圆曲线、回旋线), I–K 纵断面。横坡 L–N 等其余单元格不变。\n"
    "方向和转向取自文件中各线元的坐标(Start、End、Center、PI)。线元不相接(1 mm)、\n"
    "方向不连续(1″)、非回旋线缓和曲线、Chain/IrregularLine、多个断链、首末行带竖曲线、\n"
    "算出的坐标与文件坐标相差超过 1 mm 时拒绝导入, 工作簿不变。\n";

constexpr std::string_view kImportNotes =
    "退出状态: 0 已导入; 1 拒绝导入或工作簿无法写入; 2 命令行有误、文件无法读取,\n"
    "或文件有多个线形而没有选择(标准错误列出各线形的名称)。\n";

constexpr std::string_view kExportAbout =
    "按\"曲线要素表\"载入线路, 写出 LandXML 1.2: 一个 Alignment, 其 CoordGeom 含\n"
    "Line / Curve / Spiral(起点、终点、交点或圆心, 半径, 转向), 断链为 StaEquation,\n"
    "纵断面为 PVI 与 ParaCurve; 单位为米和十进制度。曲率过零的线元写成两段回旋线。\n"
    "\n"
    "退出状态: 0 已写出; 1 曲线要素表无法载入或文件无法写入; 2 命令行有误或工作簿无法读取。\n";

constexpr std::string_view kPointsAbout =
    "把\"批量XYZ计算\"中已算出的点(第 4 行起 X 不为 -1 的行)写成放样点文件:\n"
    "  csv      name,station,offset,X,Y,Z, 带表头(默认)\n"
    "  cass     每点一行 \"点名,编码,Y(东),X(北),Z\"\n"
    "  landxml  LandXML CgPoints, 北坐标 东坐标 高程\n"
    "点名由桩号和偏距生成(如 K1+480.000R12.250), 在文件内唯一。没有高程(-1)时高程留空。\n";

constexpr std::string_view kPointsNotes =
    "退出状态: 0 已写出; 1 没有算出的点或文件无法写入; 2 命令行有误或工作簿无法读取。\n";

// The host of a form that shows no dialogs.
struct FormHost {
  CliWorkbook workbook;
  CliHost host;
  FormHost(const std::string& path, Console& console)
      : workbook(path), host(workbook.Sheets(), path, {}, {}, console.out, console.err, console.errIsTerminal) {}
};

}  // namespace

int RunLandXmlImportForm(std::span<const std::string> args, Console& console) {
  const Arguments parsed = ParseArguments(args, kImportForm);
  if (PrintedHelp(parsed, FormHelp(kImportForm, kImportAbout, kImportNotes), console)) return kExitSuccess;
  if (parsed.words.size() != 2)
    throw UsageError("landxml-import 需要工作簿和 LandXML 文件: vialtrak landxml-import FILE.xlsx DESIGN.xml");
  const std::vector<std::string> chosen = parsed.Values("alignment");
  if (chosen.size() > 1) throw UsageError("--alignment 只能给一次");
  FormHost form(parsed.words[0], console);
  exchange::ImportSummary summary;
  try {
    summary = exchange::ImportLandXml(form.host, parsed.words[1], chosen.empty() ? std::string() : chosen[0]);
  } catch (const exchange::SeveralAlignments& several) {
    ReportError(console, several.what());
    return kExitUsage;
  } catch (const exchange::UnreadableDesign& unreadable) {
    ReportError(console, unreadable.what());
    return kExitUsage;
  }
  form.workbook.SaveIfChanged();
  console.out << exchange::ImportMessage(summary) << "\n已保存工作簿: " << form.workbook.Path() << std::endl;
  return kExitSuccess;
}

int RunLandXmlExportForm(std::span<const std::string> args, Console& console) {
  const Arguments parsed = ParseArguments(args, kExportForm);
  if (PrintedHelp(parsed, FormHelp(kExportForm, kExportAbout), console)) return kExitSuccess;
  if (parsed.words.size() != 2)
    throw UsageError("landxml-export 需要工作簿和输出文件: vialtrak landxml-export FILE.xlsx OUT.xml");
  FormHost form(parsed.words[0], console);
  const std::size_t elements = exchange::ExportLandXml(form.host, parsed.words[1]);
  console.out << "已导出 " << elements << " 个平面线元到 " << parsed.words[1] << std::endl;
  return kExitSuccess;
}

int RunExportPointsForm(std::span<const std::string> args, Console& console) {
  const Arguments parsed = ParseArguments(args, kPointsForm);
  if (PrintedHelp(parsed, FormHelp(kPointsForm, kPointsAbout, kPointsNotes), console)) return kExitSuccess;
  if (parsed.words.size() != 2)
    throw UsageError("export-points 需要工作簿和输出文件: vialtrak export-points FILE.xlsx OUT [--format csv|cass|landxml]");
  const std::vector<std::string> formats = parsed.Values("format");
  if (formats.size() > 1) throw UsageError("--format 只能给一次");
  const auto format = exchange::PointFormatNamed(formats.empty() ? "csv" : formats[0]);
  if (!format) throw UsageError("未知的格式: " + formats[0] + " (可用: csv, cass, landxml)");
  FormHost form(parsed.words[0], console);
  const std::size_t points = exchange::ExportSetoutPoints(form.host, parsed.words[1], *format);
  console.out << "已导出 " << points << " 个放样点到 " << parsed.words[1] << std::endl;
  return kExitSuccess;
}

}  // namespace vialtrak::cli
