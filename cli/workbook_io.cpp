/*
 * Reads the workbook file whole when constructed and keeps it behind the private Document, so
 * forms see only its sheets, its path and one save call. A read Failure in the constructor becomes
 * UnreadableWorkbook, which Main answers with exit status 2 because nothing has run yet.
 * SaveIfChanged writes only when the file reports a changed cell.
 */
#include "cli/workbook_io.hpp"

#include "cli/arguments.hpp"
#include "xlsx/workbook_file.hpp"

namespace vialtrak::cli {

struct CliWorkbook::Document {
  host::WorkbookFile file;
};

CliWorkbook::CliWorkbook(std::string path) : path_(std::move(path)) {
  try {
    document_ = std::make_unique<Document>(Document{host::WorkbookFile::Open(path_)});
  } catch (const Failure& failure) {
    // A workbook that cannot be read is a wrong argument: nothing has run.
    throw UnreadableWorkbook(failure.what());
  }
}

// Defaulted here, where Document is a complete type, because unique_ptr can only destroy a
// Document whose definition it sees.
CliWorkbook::~CliWorkbook() = default;

host::MemoryWorkbook& CliWorkbook::Sheets() { return document_->file.Book(); }

// When the sheet is missing, the error lists every sheet name with a leading blank each, e.g. "
// 曲线要素表 结构物计算表".
host::MemoryWorksheet& CliWorkbook::SheetNamed(std::string_view name) {
  if (auto* sheet = Sheets().Find(name)) return *sheet;
  std::string names;
  for (const auto& sheet : Sheets().Sheets()) names += " " + sheet->Name();
  throw UsageError("工作簿 " + path_ + " 中没有工作表\"" + std::string(name) + "\" (有:" + names + ")");
}

// Returning false without writing leaves the file on disk untouched, so a run that changed nothing
// does not rewrite it.
bool CliWorkbook::SaveIfChanged() {
  if (!document_->file.Changed()) return false;
  document_->file.Save();
  return true;
}

}  // namespace vialtrak::cli
