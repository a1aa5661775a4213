// The open command: reads a project database file into the alignment and
// rebuilds the input columns of the curve-element sheet from it. The whole
// file is read and checked before the sheet changes, so a bad file leaves
// the workbook as it was.
#include <exception>
#include <vector>

#include "database/binary.hpp"
#include "database/command_texts.hpp"
#include "database/project_commands.hpp"
#include "database/project_file.hpp"
#include "engine/angles.hpp"
#include "engine/geometry.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::database {
namespace {

using host::CellValue;

// The last row the open command clears in columns F to N.
constexpr int32_t kLastClearedRow = 65536;
constexpr int32_t kFirstTableRow = 3;

Outcome RefuseInvalidDatabase(host::Host& host) { return Refuse(host, "遇上非法数据库!", "不合法的对象"); }

bool AnswersYesToUpgrade(host::Host& host) {
  return host.MsgBox("发现早期数据库,是否升级?", host::MsgButtons::YesNo, std::string(kNoticeTitle)) ==
         host::MsgAnswer::Yes;
}

Outcome RefuseTemplateMissing(host::Host& host) { return Refuse(host, "该软件模板未打开!", "发生错误"); }

// Screen updating off for the bulk writes, and on again however they end.
class ScreenUpdatingPaused {
 public:
  explicit ScreenUpdatingPaused(host::Host& host) : host_(host) { host_.SetScreenUpdating(false); }
  ~ScreenUpdatingPaused() {
    try {
      host_.SetScreenUpdating(true);
    } catch (const std::exception&) {
      // The host is failing already; the write's own failure is reported.
    }
  }
  ScreenUpdatingPaused(const ScreenUpdatingPaused&) = delete;
  ScreenUpdatingPaused& operator=(const ScreenUpdatingPaused&) = delete;

 private:
  host::Host& host_;
};

// The columns of one table, row by row from row 3, as one block.
struct TableBlock {
  char firstColumn;
  char lastColumn;
  std::vector<CellValue> values;  // row-major

  int32_t Rows() const { return static_cast<int32_t>(values.size() / (lastColumn - firstColumn + 1)); }
};

CellValue NameCell(const std::string& text) { return text.empty() ? CellValue::Empty() : CellValue::Of(text); }

// F = Length, G = StartCurvature, H = EndCurvature.
TableBlock ElementColumns(const std::vector<Element>& elements) {
  TableBlock block{'F', 'H', {}};
  for (const Element& e : elements) {
    block.values.insert(block.values.end(),
                        {CellValue::Of(e.Length), CellValue::Of(e.StartCurvature), CellValue::Of(e.EndCurvature)});
  }
  return block;
}

// The profile table I (station), J (elevation), K (radius): m curves give
// m + 2 rows. Row 0 is curve 0's first row, row 1 its intersection point,
// row r >= 2 the third row of curve r - 2; the radius of curve b stands in
// row b + 1, so the first and the last row have none.
TableBlock ProfileColumns(const std::vector<VerticalCurve>& curves) {
  TableBlock block{'I', 'K', {}};
  if (curves.empty()) return block;
  const std::size_t rows = curves.size() + 2;
  for (std::size_t r = 0; r < rows; ++r) {
    double station = 0, elevation = 0;
    if (r == 0) {
      station = curves[0].Station1, elevation = curves[0].Elevation1;
    } else if (r == 1) {
      station = curves[0].Station2, elevation = curves[0].Elevation2;
    } else {
      station = curves[r - 2].Station3, elevation = curves[r - 2].Elevation3;
    }
    const bool hasRadius = r >= 1 && r <= curves.size();
    block.values.insert(block.values.end(), {CellValue::Of(station), CellValue::Of(elevation),
                                             hasRadius ? CellValue::Of(curves[r - 1].Radius) : CellValue::Empty()});
  }
  return block;
}

// L = Station, M = LeftSlope, N = RightSlope.
TableBlock CrossSlopeColumns(const std::vector<CrossSlopeRow>& rows) {
  TableBlock block{'L', 'N', {}};
  for (const CrossSlopeRow& row : rows) {
    block.values.insert(block.values.end(),
                        {CellValue::Of(row.Station), CellValue::Of(row.LeftSlope), CellValue::Of(row.RightSlope)});
  }
  return block;
}

host::RangeAddress BlockAddress(const TableBlock& block) {
  return {{kFirstTableRow, block.firstColumn - 'A' + 1},
          {kFirstTableRow + block.Rows() - 1, block.lastColumn - 'A' + 1}};
}

bool FitsSheet(const TableBlock& block) { return block.Rows() <= host::kMaxRows - kFirstTableRow + 1; }

void WriteBlock(host::Worksheet& sheet, const TableBlock& block) {
  if (block.Rows() > 0) sheet.SetBlock(BlockAddress(block), block.values);
}

// Clears the input cells and writes the project into them. B10, the station
// interval, is no part of a project file: it stays as the user set it, so the
// route command runs on after an open.
void FillSheet(host::Host& host, host::Worksheet& sheet, const Project& project,
               const std::vector<TableBlock>& tables) {
  const Alignment& alignment = project.alignment;
  sheet.Range("B3:B9").ClearContents();
  sheet.Range("F3:N" + std::to_string(kLastClearedRow)).ClearContents();
  sheet.Range("B1").SetValue(NameCell(project.names.first));
  sheet.Range("B2").SetValue(NameCell(project.names.second));
  sheet.Range("B7").SetValue(alignment.ChainBreakStation);
  sheet.Range("B8").SetValue(alignment.ChainBreakLength);
  sheet.Range("B9").SetValue(alignment.MedianHalfWidth);

  const ScreenUpdatingPaused paused(host);
  // Without elements the file holds no start values: B3 to B6 stay empty.
  if (!alignment.Elements.empty()) {
    const Element& first = alignment.Elements.front();
    sheet.Range("B3").SetValue(first.StartPoint.X);
    sheet.Range("B4").SetValue(first.StartPoint.Y);
    sheet.Range("B5").SetValue(first.StartStation);
    sheet.Range("B6").SetValue(DegToDms(first.StartAzimuth));
  }
  for (const TableBlock& table : tables) WriteBlock(sheet, table);
}

}  // namespace

Outcome OpenDateBase(host::Host& host, Alignment& alignment) {
  const std::string path = host.GetOpenFilename(std::string(kFileFilter), "打开数据库文件");
  if (path == host::kCancelled) return Outcome::Cancelled();

  Project project;
  try {
    project = ReadProject(binary::DatabaseFile::Open(path));
  } catch (const NewerFormatVersion&) {
    return Refuse(host, "请升级软件到最新版本,打开该数据库需要更新版的软件!", std::string(kNoticeTitle));
  } catch (const IncompleteHeaderText&) {
    return RefuseTemplateMissing(host);
  } catch (const std::exception&) {
    return RefuseInvalidDatabase(host);
  }

  host::Worksheet* sheet = nullptr;
  try {
    sheet = &host.Worksheets(kCurveSheet);
  } catch (const Failure&) {
    return RefuseTemplateMissing(host);
  }

  const std::vector<TableBlock> tables{ElementColumns(project.alignment.Elements),
                                       ProfileColumns(project.alignment.VerticalCurves),
                                       CrossSlopeColumns(project.alignment.CrossSlopes)};
  for (const TableBlock& table : tables) {
    if (!FitsSheet(table)) return RefuseInvalidDatabase(host);
  }

  alignment = project.alignment;
  IndexForSearch(alignment);  // a copy starts without the search index
  try {
    FillSheet(host, *sheet, project, tables);
  } catch (const std::exception&) {
    return RefuseInvalidDatabase(host);
  }

  // An early file is offered for rewriting in the current version, to a
  // path the user chooses anew; the model just read is what is written.
  // The file is open whatever the user answers; only a failed rewrite,
  // shown in its own box, leaves the command unfinished.
  if (project.version < kFormatVersion && AnswersYesToUpgrade(host)) {
    Outcome upgrade = CloseDateBase(host, alignment);
    if (upgrade.Ending() == Outcome::Kind::Failed) return upgrade;
  }
  return Outcome::Completed();
}

}  // namespace vialtrak::database
