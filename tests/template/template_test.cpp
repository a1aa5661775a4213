/*
 * Checks the template workbook embedded in the program against the generated .xlsx file on disk,
 * then checks the template layout: its sheets in order, and every cell it writes. For each sheet
 * the layout test parses the merged ranges, requiring each to span more than one cell and no two
 * to overlap. It then gathers the cells written by labels, numbers, formulas and bounded
 * number-format blocks, and requires each one to be a single cell, listed once, and either outside
 * every merge or at a merge's top-left corner.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/cell.hpp"
#include "shell/template_layout.hpp"
#include "template/template_workbook.hpp"

namespace vialtrak {
namespace {

using host::ParseA1;
using host::RangeAddress;

TEST(TemplateWorkbook, CarriesTheGeneratedFileUnchanged) {
  std::ifstream file(VIALTRAK_TEMPLATE_XLSX, std::ios::binary);
  // The path comes from the VIALTRAK_TEMPLATE_XLSX macro, so a failure prints which file could not
  // be opened.
  ASSERT_TRUE(file) << VIALTRAK_TEMPLATE_XLSX;
  const std::string generated{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};

  const std::string_view embedded = TemplateWorkbook();
  // An xlsx package is a zip archive, and every zip starts with the four-byte local header
  // signature "PK\x03\x04".
  EXPECT_TRUE(embedded.starts_with(std::string_view("PK\x03\x04", 4))) << "not a zip archive";
  EXPECT_TRUE(embedded == generated) << "embedded " << embedded.size() << " bytes, file " << generated.size();
}

TEST(TemplateLayout, HoldsTheSheetsInOrder) {
  std::vector<std::string_view> names;
  for (const SheetLayout& sheet : TemplateLayout()) names.push_back(sheet.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{kCurveSheet, kResultSheet, kBatchXyzSheet, kBatchInverseSheet,
                                                  kStructureSheet, kTunnelSheet, kTraverseSheet, kPiSheet,
                                                  kSlopeStakeSheet}));
}

// True when the cell lies inside the range, counting both edges: B2 is in A1:B2.
bool Contains(const RangeAddress& range, host::CellAddress cell) {
  return range.first.row <= cell.row && cell.row <= range.last.row && range.first.column <= cell.column &&
         cell.column <= range.last.column;
}

// Two rectangles overlap when, in both rows and columns, each starts no later than the other ends;
// a single shared corner counts, so A1:B2 and B2:C3 overlap at B2.
bool Overlap(const RangeAddress& a, const RangeAddress& b) {
  return a.first.row <= b.last.row && b.first.row <= a.last.row && a.first.column <= b.last.column &&
         b.first.column <= a.last.column;
}

// A text or number written into the hidden part of a merged range, or two
// entries for one cell, would silently vanish from the workbook.
TEST(TemplateLayout, WritesEveryCellOnceWhereItShows) {
  for (const SheetLayout& sheet : TemplateLayout()) {
    SCOPED_TRACE(std::string(sheet.name));
    std::vector<RangeAddress> merges;
    for (std::string_view range : sheet.mergedRanges) {
      const RangeAddress merge = ParseA1(range);
      // A "merge" of one cell is refused here.
      EXPECT_GT(merge.Rows() * merge.Columns(), 1) << range;
      for (const RangeAddress& other : merges) EXPECT_FALSE(Overlap(merge, other)) << range;
      merges.push_back(merge);
    }

    std::vector<std::string_view> cells;
    for (const LabelCell& label : sheet.labels) cells.push_back(label.cell);
    for (const NumberCell& number : sheet.numbers) cells.push_back(number.cell);
    for (const FormulaCell& formula : sheet.formulas) cells.push_back(formula.cell);
    // A block of formatted cells is written blank; a text or number there would replace it.
    std::vector<std::string> formatted;
    for (const NumberFormat& format : sheet.numberFormats) {
      // Only ranges with row numbers are expanded into single cells.
      if (format.range.find_first_of("0123456789") == std::string_view::npos) continue;  // whole columns
      const RangeAddress block = ParseA1(format.range);
      for (int32_t row = block.first.row; row <= block.last.row; ++row)
        for (int32_t column = block.first.column; column <= block.last.column; ++column)
          formatted.push_back(host::CellName({row, column}));
    }
    cells.insert(cells.end(), formatted.begin(), formatted.end());

    std::set<std::pair<int32_t, int32_t>> seen;
    for (std::string_view name : cells) {
      const RangeAddress cell = ParseA1(name);
      ASSERT_EQ(cell.Rows() * cell.Columns(), 1) << name;
      // `second` is false when this row and column were already listed, whether by a label,
      // number, formula or format block.
      EXPECT_TRUE(seen.emplace(cell.first.row, cell.first.column).second) << name << " written twice";
      for (const RangeAddress& merge : merges) {
        // Only the top-left cell of a merge shows, so a cell inside a merge passes only when it is
        // that corner.
        EXPECT_TRUE(!Contains(merge, cell.first) || merge.first == cell.first) << name << " is hidden by a merge";
      }
    }
  }
}

}  // namespace
}  // namespace vialtrak
