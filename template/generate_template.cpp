// Writes the workbook template (.xlsx) from the layout table.
// Usage: generate_template OUTPUT.xlsx
//
// The output is reproducible: the document's creation time is fixed, so the
// same table gives the same bytes on every build.
#include <xlsxwriter.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "host/cell.hpp"
#include "shell/template_layout.hpp"

namespace {

using vialtrak::SheetLayout;

// 2024-01-01T00:00:00Z, the creation time stamped into every template.
constexpr time_t kFixedCreationTime = 1704067200;

void Check(lxw_error error, std::string_view what) {
  if (error != LXW_NO_ERROR) {
    throw std::runtime_error(std::string(what) + ": " + lxw_strerror(error));
  }
}

// "B" -> 1 (0-based, as libxlsxwriter counts columns).
lxw_col_t ColumnIndex(std::string_view letters) {
  if (letters.empty()) throw std::runtime_error("empty column name");
  int32_t column = 0;
  for (char c : letters) {
    if (c < 'A' || c > 'Z') throw std::runtime_error("bad column name: " + std::string(letters));
    column = column * 26 + (c - 'A' + 1);
  }
  return static_cast<lxw_col_t>(column - 1);
}

// A cell or range in A1 form, 0-based for libxlsxwriter.
struct Block {
  lxw_row_t firstRow, lastRow;
  lxw_col_t firstColumn, lastColumn;
};

Block BlockOf(std::string_view a1) {
  const auto range = vialtrak::host::ParseA1(a1);
  return {static_cast<lxw_row_t>(range.first.row - 1), static_cast<lxw_row_t>(range.last.row - 1),
          static_cast<lxw_col_t>(range.first.column - 1), static_cast<lxw_col_t>(range.last.column - 1)};
}

struct Formats {
  lxw_format* label;   // every fixed text: SimSun, centred
  lxw_format* merged;  // a merged input range without a label
};

Formats AddFormats(lxw_workbook* workbook) {
  Formats formats{workbook_add_format(workbook), workbook_add_format(workbook)};
  if (!formats.label || !formats.merged) throw std::runtime_error("out of memory");
  const std::string font(vialtrak::kLabelFont);
  format_set_font_name(formats.label, font.c_str());
  format_set_align(formats.label, LXW_ALIGN_CENTER);
  format_set_align(formats.label, LXW_ALIGN_VERTICAL_CENTER);
  format_set_align(formats.merged, LXW_ALIGN_CENTER);
  format_set_align(formats.merged, LXW_ALIGN_VERTICAL_CENTER);
  return formats;
}

bool IsLabelCell(const SheetLayout& sheet, lxw_row_t row, lxw_col_t column) {
  for (const auto& label : sheet.labels) {
    const Block cell = BlockOf(label.cell);
    if (cell.firstRow == row && cell.firstColumn == column) return true;
  }
  return false;
}

// The columns of a run "B" or "B:C"; nothing for a block of cells ("O9").
std::optional<std::pair<lxw_col_t, lxw_col_t>> ColumnRun(std::string_view run) {
  if (run.find_first_of("0123456789") != std::string_view::npos) return std::nullopt;
  const auto colon = run.find(':');
  const lxw_col_t first = ColumnIndex(run.substr(0, colon));
  const lxw_col_t last = colon == std::string_view::npos ? first : ColumnIndex(run.substr(colon + 1));
  return std::pair{first, last};
}

// One number format per code, made once for the workbook.
class NumberFormats {
 public:
  explicit NumberFormats(lxw_workbook* workbook) : workbook_(workbook) {}
  lxw_format* For(std::string_view code) {
    auto& format = formats_[std::string(code)];
    if (!format) {
      format = workbook_add_format(workbook_);
      if (!format) throw std::runtime_error("out of memory");
      format_set_num_format(format, std::string(code).c_str());
    }
    return format;
  }

 private:
  lxw_workbook* workbook_;
  std::map<std::string, lxw_format*> formats_;
};

// Width and number format of the columns that have either: a column takes
// both in one <col> element, as the file format allows one per column.
void WriteColumns(lxw_worksheet* worksheet, const SheetLayout& sheet, NumberFormats& numberFormats) {
  struct Column {
    double width = LXW_DEF_COL_WIDTH;
    lxw_format* format = nullptr;
  };
  std::map<lxw_col_t, Column> columns;
  for (const auto& run : sheet.columnWidths) {
    const auto span = ColumnRun(run.columns);
    if (!span) throw std::runtime_error("bad column run: " + std::string(run.columns));
    for (lxw_col_t c = span->first; c <= span->second; ++c) columns[c].width = run.width;
  }
  for (const auto& number : sheet.numberFormats) {
    if (const auto span = ColumnRun(number.range))
      for (lxw_col_t c = span->first; c <= span->second; ++c) columns[c].format = numberFormats.For(number.code);
  }
  for (const auto& [column, setting] : columns)
    Check(worksheet_set_column(worksheet, column, column, setting.width, setting.format), "column");
}

// Number formats of blocks of cells: blank cells that carry the format.
void WriteCellFormats(lxw_worksheet* worksheet, const SheetLayout& sheet, NumberFormats& numberFormats) {
  for (const auto& number : sheet.numberFormats) {
    if (ColumnRun(number.range)) continue;
    const Block block = BlockOf(number.range);
    for (lxw_row_t row = block.firstRow; row <= block.lastRow; ++row)
      for (lxw_col_t column = block.firstColumn; column <= block.lastColumn; ++column)
        Check(worksheet_write_blank(worksheet, row, column, numberFormats.For(number.code)),
              "number format " + std::string(number.range));
  }
}

// A merged range takes the label's format when its first cell holds a label;
// the label itself is written afterwards into that first cell.
void WriteMergedRanges(lxw_worksheet* worksheet, const SheetLayout& sheet, const Formats& formats) {
  for (std::string_view range : sheet.mergedRanges) {
    const Block block = BlockOf(range);
    lxw_format* format = IsLabelCell(sheet, block.firstRow, block.firstColumn) ? formats.label : formats.merged;
    Check(worksheet_merge_range(worksheet, block.firstRow, block.firstColumn, block.lastRow, block.lastColumn, "",
                                format),
          "merged range " + std::string(range));
  }
}

void WriteLabels(lxw_worksheet* worksheet, const SheetLayout& sheet, const Formats& formats) {
  for (const auto& label : sheet.labels) {
    const Block cell = BlockOf(label.cell);
    const std::string text(label.text);
    Check(worksheet_write_string(worksheet, cell.firstRow, cell.firstColumn, text.c_str(), formats.label),
          "label " + std::string(label.cell));
  }
}

void WriteExampleInputs(lxw_worksheet* worksheet, const SheetLayout& sheet) {
  for (const auto& number : sheet.numbers) {
    const Block cell = BlockOf(number.cell);
    Check(worksheet_write_number(worksheet, cell.firstRow, cell.firstColumn, number.value, nullptr),
          "number " + std::string(number.cell));
  }
  for (const auto& formula : sheet.formulas) {
    const Block cell = BlockOf(formula.cell);
    const std::string text(formula.formula);
    Check(worksheet_write_formula_num(worksheet, cell.firstRow, cell.firstColumn, text.c_str(), nullptr,
                                      formula.cachedValue),
          "formula " + std::string(formula.cell));
  }
}

struct WorkbookDeleter {
  void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

void WriteTemplate(const std::string& path) {
  std::unique_ptr<lxw_workbook, WorkbookDeleter> workbook(workbook_new(path.c_str()));
  if (!workbook) throw std::runtime_error("cannot create " + path);

  lxw_doc_properties properties{};
  properties.created = kFixedCreationTime;
  Check(workbook_set_properties(workbook.get(), &properties), "document properties");

  const Formats formats = AddFormats(workbook.get());
  NumberFormats numberFormats(workbook.get());
  for (const SheetLayout& sheet : vialtrak::TemplateLayout()) {
    const std::string name(sheet.name);
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook.get(), name.c_str());
    if (!worksheet) throw std::runtime_error("cannot add sheet " + name);
    WriteColumns(worksheet, sheet, numberFormats);
    WriteCellFormats(worksheet, sheet, numberFormats);
    WriteMergedRanges(worksheet, sheet, formats);
    WriteLabels(worksheet, sheet, formats);
    WriteExampleInputs(worksheet, sheet);
  }
  // workbook_close writes the file and frees the workbook, even on failure.
  Check(workbook_close(workbook.release()), "writing " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.xlsx\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  try {
    WriteTemplate(path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "generate_template: %s\n", e.what());
    std::error_code ignored;
    std::filesystem::remove(path, ignored);  // leave no half-written template behind
    return 1;
  }
  return 0;
}
