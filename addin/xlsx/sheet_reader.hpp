#pragma once
// Reading the cell values of worksheets and the shared-string table from
// their XML, one token at a time: a sheet of millions of cells never exists
// as a document tree.
//
// Values as the commands see them: numbers; texts (shared, inline, rich text
// runs joined, phonetic guides left out); booleans as the numbers 1 and 0;
// error values by name ("#DIV/0!"); dates as their serial day numbers; and
// for a formula its cached value. A formula without a cached value that is a
// plain reference to one cell ("=F3") takes the value of that cell, found
// once every sheet is read; any other formula without one reads as an error
// value that names the formula ("=SUM(A1:A3)"), so that it is never taken
// for a number.
#include <string>
#include <vector>

#include "host/memory_sheet.hpp"
#include "xlsx/formula.hpp"
#include "xlsx/xml.hpp"

namespace vialtrak::host::xlsx {

using SharedStrings = std::vector<std::string>;

SharedStrings ReadSharedStrings(ByteSource& xml);

// A formula cell whose value is that of the cell it names.
struct PendingReference {
  CellAddress cell;
  CellReference target;
  std::string formula;
};

// Reads the cells of one worksheet into `sheet` (not counted as changes).
// `date1904`: the workbook counts days from 1904. Throws Failure naming
// sheet and cell when a value is not what its type says.
void ReadWorksheet(ByteSource& xml, const SharedStrings& strings, bool date1904, MemoryWorksheet& sheet,
                   std::vector<PendingReference>& pending);

// Gives every pending reference its value; `pending[i]` belongs to sheet i.
// A reference to a blank cell reads 0, as it shows in a spreadsheet.
void ResolveReferences(MemoryWorkbook& book, const std::vector<std::vector<PendingReference>>& pending);

// The serial day number of an ISO 8601 date and time ("2024-03-01T12:00:00").
std::optional<double> SerialFromIsoDate(std::string_view text, bool date1904);

}  // namespace vialtrak::host::xlsx
