#pragma once
// One worksheet of a Calc document, as the commands see it. Blocks go
// through getDataArray/setDataArray: one UNO call for a whole block instead
// of one per cell, which is what makes the long result tables fast.
#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include <string>
#include <vector>

#include "host/host.hpp"

namespace vialtrak::calc {

class UnoWorksheet final : public host::Worksheet {
 public:
  UnoWorksheet(std::string name, css::uno::Reference<css::sheet::XSpreadsheet> sheet)
      : name_(std::move(name)), sheet_(std::move(sheet)) {}

  const std::string& Name() const override { return name_; }
  host::CellValue Get(host::CellAddress cell) const override;
  void Set(host::CellAddress cell, const host::CellValue& value) override;
  // Values, texts, dates and formulas go; formats, notes and styles stay.
  void ClearContents(const host::RangeAddress& range) override;
  std::vector<host::CellValue> GetBlock(const host::RangeAddress& range) const override;
  void SetBlock(const host::RangeAddress& range, const std::vector<host::CellValue>& values) override;
  // One query of the range for its formula cells.
  std::vector<host::RangeAddress> FormulaCells(const host::RangeAddress& range) const override;

 private:
  css::uno::Reference<css::table::XCellRange> Block(const host::RangeAddress& range) const;
  host::CellValue ErrorAt(host::CellAddress cell) const;
  [[noreturn]] void Fail(const host::RangeAddress& range, const std::string& why) const;

  std::string name_;
  css::uno::Reference<css::sheet::XSpreadsheet> sheet_;
};

}  // namespace vialtrak::calc
