// The exchange forms: `vialtrak landxml-import`, `landxml-export` and
// `export-points`, the same commands as the Calc menu "Vialtrak".
#include <charconv>
#include <cmath>
#include <optional>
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

// Constant references into the form table. Each Run function parses its options and builds its
// help from its reference.
constexpr const FormSpec& kImportForm = FormNamed("landxml-import");
constexpr const FormSpec& kExportForm = FormNamed("landxml-export");
constexpr const FormSpec& kPointsForm = FormNamed("export-points");

// Printed verbatim by FormHelp after the synopsis line; the notes texts follow the option list.
constexpr std::string_view kImportAbout =
    "把 LandXML 1.0–2.0 文件中的一个线形填入\"曲线要素表\", 然后保存工作簿:\n"
    "B1 线路名称, B3/B4 起点坐标, B5 起点桩号, B6 起点方位角(度.分秒), B7/B8 断链,\n"
    "F–H 平曲线要素(直线、圆曲线、回旋线, 文件中每个线元一行), I–K 纵断面(桩号按断链换算为\n"
    "用户桩号)。横坡 L–N 等其余单元格不变; 文件没有纵断面时 I–K 也不变。\n"
    "方向和转向取自文件中各线元的坐标(Start、End、Center、PI)。短于 1 mm 的线元略去。\n"
    "按曲线要素表重建的线路与文件中各线元起终点坐标的最大差(及其线元)在消息中给出;\n"
    "超过容许差、线元不相接、非回旋线缓和曲线、Chain/IrregularLine、多个断链、首末行带\n"
    "竖曲线时拒绝导入, 工作簿不变。\n"
    "vialtrak landxml-import --list DESIGN.xml 只列出文件中的线形: 序号、名称、线元数、长度。\n";

constexpr std::string_view kImportNotes =
    "退出状态: 0 已导入(或已列出); 1 拒绝导入或工作簿无法写入; 2 命令行有误、文件无法读取,\n"
    "或文件有多个线形而没有选择、选择不到或不唯一(标准错误列出各线形)。\n";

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
  // Declared before host, so workbook is constructed first and its sheets exist when host binds to
  // them.
  CliWorkbook workbook;
  CliHost host;
  // With empty DialogAnswers, any file dialog cancels and every Yes/No message box answers No.
  FormHost(const std::string& path, Console& console)
      : workbook(path), host(workbook.Sheets(), path, {}, {}, console.out, console.err, console.errIsTerminal) {}
};

// Millimetres on the command line, metres inside.
double ToleranceOption(const Arguments& parsed) {
  // For example, "--tolerance 2.5" gives 0.0025 m. The inputs "0", "-1", "nan", "inf", "2.5mm" and
  // a second --tolerance are all usage errors.
  const std::vector<std::string> given = parsed.Values("tolerance");
  if (given.empty()) return exchange::kDefaultTolerance;
  if (given.size() > 1) throw UsageError("--tolerance 只能给一次");
  const std::string& text = given.front();
  double millimetres = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), millimetres);
  // The negated test also rejects NaN, which compares false with everything, and the end check
  // rejects trailing text.
  if (error != std::errc() || end != text.data() + text.size() || !(millimetres > 0) || !std::isfinite(millimetres))
    throw UsageError("--tolerance 需要正的毫米数: " + text);
  return millimetres / 1000;
}

int ListAlignments(const std::string& path, Console& console) {
  std::vector<exchange::AlignmentEntry> entries;
  try {
    // Only UnreadableDesign is caught and mapped to kExitUsage; any other exception propagates to
    // the caller.
    entries = exchange::ListAlignments(exchange::LandXmlDocument(path));
  } catch (const exchange::UnreadableDesign& unreadable) {
    ReportError(console, unreadable.what());
    return kExitUsage;
  }
  // Each entry is passed to AlignmentLine with its position i, counted from 0.
  for (std::size_t i = 0; i < entries.size(); ++i) console.out << exchange::AlignmentLine(entries[i], i) << "\n";
  console.out.flush();
  return kExitSuccess;
}

}  // namespace

int RunLandXmlImportForm(std::span<const std::string> args, Console& console) {
  const Arguments parsed = ParseArguments(args, kImportForm);
  if (PrintedHelp(parsed, FormHelp(kImportForm, kImportAbout, kImportNotes), console)) return kExitSuccess;
  // --list takes only the LandXML file and refuses --alignment and --tolerance, which apply only
  // to an import.
  if (parsed.Has("list")) {
    if (parsed.words.size() != 1 || parsed.Has("alignment") || parsed.Has("tolerance"))
      throw UsageError("--list 只需要 LandXML 文件: vialtrak landxml-import --list DESIGN.xml");
    return ListAlignments(parsed.words[0], console);
  }
  if (parsed.words.size() != 2)
    throw UsageError("landxml-import 需要工作簿和 LandXML 文件: vialtrak landxml-import FILE.xlsx DESIGN.xml");
  // Values returns every occurrence, so a repeated option is caught by the count instead of one
  // copy silently winning.
  const std::vector<std::string> chosen = parsed.Values("alignment");
  if (chosen.size() > 1) throw UsageError("--alignment 只能给一次");
  // The tolerance is checked before the workbook is opened, so a bad value fails without reading
  // the workbook.
  const double tolerance = ToleranceOption(parsed);
  FormHost form(parsed.words[0], console);
  exchange::ImportSummary summary;
  try {
    summary = exchange::ImportLandXml(form.host, parsed.words[1],
                                      chosen.empty() ? std::nullopt : std::optional<std::string>(chosen[0]), tolerance);
  } catch (const exchange::SeveralAlignments& several) {
    ReportError(console, several.what());
    return kExitUsage;
  } catch (const exchange::UnreadableDesign& unreadable) {
    ReportError(console, unreadable.what());
    return kExitUsage;
  }
  // Reached only when ImportLandXml returned normally, so an exception leaves the workbook file
  // untouched.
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
  // The export reads the workbook through the host and writes only the output file; the workbook
  // is not saved.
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
  // Without --format, csv is used; an unrecognised name makes the result empty.
  const auto format = exchange::PointFormatNamed(formats.empty() ? "csv" : formats[0]);
  if (!format) throw UsageError("未知的格式: " + formats[0] + " (可用: csv, cass, landxml)");
  FormHost form(parsed.words[0], console);
  const std::size_t points = exchange::ExportSetoutPoints(form.host, parsed.words[1], *format);
  console.out << "已导出 " << points << " 个放样点到 " << parsed.words[1] << std::endl;
  return kExitSuccess;
}

}  // namespace vialtrak::cli
