// The loader's view of the curve-element sheet: the engine reads cells by
// column letter and row number, the add-in answers them through its host.
#include <string>

#include "commands/commands.hpp"
#include "engine/loader.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::commands {
namespace {

class SheetCellSource : public CellSource {
 public:
  explicit SheetCellSource(host::Worksheet& sheet) : sheet_(sheet) {}
  bool IsEmpty(char column, int32_t row) override { return sheet_.Cell(column, row).IsEmpty(); }
  // Throws a Failure naming sheet, cell and text when the value is not a number.
  double Number(char column, int32_t row) override { return sheet_.Cell(column, row).Number(); }

 private:
  host::Worksheet& sheet_;
};

}  // namespace

int32_t LoadAlignment(host::Host& host, Alignment& alignment, std::string* why) {
  host::Worksheet* sheet = nullptr;
  try {
    sheet = &host.Worksheets(kCurveSheet);
  } catch (const Failure& failure) {
    if (why) *why = failure.what();
    return -1;
  }
  return LoadAlignmentFrom(*sheet, alignment, why);
}

int32_t LoadAlignmentFrom(host::Worksheet& sheet, Alignment& alignment, std::string* why) {
  SheetCellSource source(sheet);
  try {
    return vialtrak::LoadAlignment(alignment, source, why);
  } catch (const Failure& failure) {
    // The engine answers its own failures with -1; this catches what the
    // host may raise while a cell is read, so that a load never throws.
    if (why) *why = failure.what();
    return -1;
  }
}

}  // namespace vialtrak::commands
