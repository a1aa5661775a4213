// Writes the workbook template (.xlsx) from the layout table.
// Usage: generate_template OUTPUT.xlsx
//
// The output is reproducible: the document's creation time is fixed, so the
// same table gives the same bytes on every build.
#include <xlsxwriter.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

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

void WriteColumnWidths(lxw_worksheet* worksheet, const SheetLayout& sheet) {
  for (const auto& run : sheet.columnWidths) {
    const auto colon = run.columns.find(':');
    const lxw_col_t first = ColumnIndex(run.columns.substr(0, colon));
    const lxw_col_t last = colon == std::string_view::npos ? first : ColumnIndex(run.columns.substr(colon + 1));
    Check(worksheet_set_column(worksheet, first, last, run.width, nullptr), "column width");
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
  for (const SheetLayout& sheet : vialtrak::TemplateLayout()) {
    const std::string name(sheet.name);
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook.get(), name.c_str());
    if (!worksheet) throw std::runtime_error("cannot add sheet " + name);
    WriteColumnWidths(worksheet, sheet);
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
