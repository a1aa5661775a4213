#pragma once
// Writes a worksheet's XML again with the cells that commands changed, as a
// stream: the original is read one token at a time and everything that did
// not change passes through as it stands (formulas, styles, merged ranges,
// column widths, page setup).
//
// A changed cell keeps its style (s=) and loses whatever else it held: its
// formula, its old value and type. A new cell takes the style of its row or
// column, as a value typed into a formatted row or column does. Texts are
// written as inline strings. A cell cleared to blank disappears, or stays as
// a blank cell when it has a style, as clearing contents leaves formats.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/memory_sheet.hpp"
#include "xlsx/xml.hpp"

namespace vialtrak::host::xlsx {

class SheetRewriter : public ByteSource {
 public:
  SheetRewriter(std::unique_ptr<ByteSource> original, const MemoryWorksheet& sheet);
  // The next bytes of the new XML; 0 at its end.
  std::size_t Read(char* out, std::size_t size) override;

 private:
  enum class Phase { Prefix, Rows, Suffix, Done };
  // One cell of the original, copied with what must change around it.
  struct OriginalCell {
    std::string raw;
    int32_t column = 0;
    std::string style;  // the s attribute, or ""
    std::string sharedIndex;  // si of a shared formula written in full here
  };

  bool Step();  // appends the next piece to output_; false at the end
  XmlToken& Current();  // the token being looked at, read if need be
  void Advance() { haveToken_ = false; }
  void StepPrefix();
  void StepRows();
  void StepSuffix();
  void CopyRow(int32_t row);
  void RewriteRow(int32_t row);
  void ReadCell(int32_t row);
  void WriteNewRows(int32_t beforeRow);
  void WriteRowCells(std::size_t end);
  // A cell of the original, with its style, or a new cell.
  void WriteCell(CellAddress cell, const CellValue& value, std::string_view style);
  void WriteNewCell(CellAddress cell);
  void NoteColumnStyle(std::string_view colTag);
  std::string RowStartTag(std::string_view raw, int32_t row) const;
  std::size_t EndOfRow(std::size_t from) const;

  std::unique_ptr<ByteSource> original_;
  XmlScanner scanner_;
  XmlToken token_;
  bool haveToken_ = false;
  const MemoryWorksheet& sheet_;
  std::vector<CellAddress> changed_;
  std::size_t nextChanged_ = 0;
  RangeAddress written_{};  // bounds of the changed cells that hold values
  bool anyWritten_ = false;

  Phase phase_ = Phase::Prefix;
  int depth_ = 0;
  std::string prefix_;  // namespace prefix of the sheet's elements ("x:")
  struct ColumnStyle {
    int32_t first, last;
    std::string style;
  };
  std::vector<ColumnStyle> columnStyles_;  // from <cols>
  std::string rowStyle_;                   // of the row being rewritten, when it has one
  int32_t lastRow_ = 0;
  int32_t lastColumn_ = 0;
  OriginalCell cell_;

  // Shared formulas: the cell that holds a group's text, and the groups
  // whose text was overwritten; their other cells get the text written out.
  struct SharedFormula {
    std::string text;
    int32_t row, column;
  };
  std::map<std::string, SharedFormula> shared_;
  std::set<std::string> orphaned_;

  std::string output_;
  std::size_t outputPos_ = 0;

  // The markup around a number cell in the sheet's namespace prefix, made
  // once: a long list writes millions of these cells.
  struct CellMarkup {
    explicit CellMarkup(const std::string& prefix);
    std::string prefix;
    std::string open;      // <c r="
    std::string value;     // ><v>
    std::string valueEnd;  // </v></c>
  };
  CellMarkup markup_{std::string()};
};

// The text of a number in a cell: the shortest that reads back exactly.
std::string NumberText(double value);

}  // namespace vialtrak::host::xlsx
