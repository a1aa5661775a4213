// Fuzz target of the workbook path that `vialtrak run` takes: open the
// package, read the workbook and its sheets, read cells as the commands do,
// change a few, save to memory and read the result back. Any bytes either
// fail with a Failure or go the whole way, and the changed cells read back
// as they were written; no crash, no leak, no hang, no allocation beyond
// what the workbook's size explains.
//
// An input that begins like a zip archive is taken as the workbook file.
// Any other input lists the parts of a package, each after a line
// "=== NAME", and is packed into one here: mutations then reach the XML of
// the parts, which a zip's checksums would otherwise guard.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/failure.hpp"
#include "xlsx/workbook_file.hpp"
#include "xlsx/zip.hpp"

namespace {

using vialtrak::Failure;
using namespace vialtrak::host;

constexpr std::string_view kPartMark = "=== ";

// The parts listed in `text`, packed as a zip archive.
std::string Packed(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> parts;
  std::size_t at = text.starts_with(kPartMark) ? 0 : text.find("\n" + std::string(kPartMark));
  while (at != std::string_view::npos) {
    if (text[at] == '\n') ++at;
    const std::size_t nameEnd = text.find('\n', at);
    const std::size_t next = nameEnd == std::string_view::npos
                                 ? std::string_view::npos
                                 : text.find("\n" + std::string(kPartMark), nameEnd);
    const std::string name(text.substr(at + kPartMark.size(), nameEnd - std::min(nameEnd, at + kPartMark.size())));
    const std::size_t bodyStart = nameEnd == std::string_view::npos ? text.size() : nameEnd + 1;
    const std::size_t bodyEnd = next == std::string_view::npos ? text.size() : next;
    parts.emplace_back(name, std::string(text.substr(bodyStart, bodyEnd - std::min(bodyEnd, bodyStart))));
    at = next;
  }
  std::string bytes;
  xlsx::ZipWriter writer(bytes);
  for (auto& [name, body] : parts) writer.AddBytes(name, std::move(body));
  writer.Close();
  return bytes;
}

// Reads a cell as the commands read it: as a number, or as text first.
void ReadAsTheCommandsDo(Worksheet& sheet, const char* address) {
  try {
    (void)sheet.Range(address).TextFirst();
  } catch (const Failure&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Small limits keep every run fast; inflating beyond them is refused.
  const WorkbookLimits limits{uint64_t{8} << 20, uint64_t{32} << 20};
  std::string bytes;
  try {
    bytes = input.starts_with("PK") ? std::string(input) : Packed(input);
  } catch (const Failure&) {
    return 0;  // part names a zip archive cannot hold
  }
  std::string saved;
  std::vector<std::pair<CellAddress, CellValue>> written;
  std::size_t sheetIndex = 0;
  try {
    WorkbookFile file = WorkbookFile::FromBytes(std::move(bytes), "fuzz.xlsx", limits);
    auto& sheets = file.Book().Sheets();
    if (sheets.empty()) return 0;
    sheetIndex = sheets.size() - 1;
    MemoryWorksheet& sheet = *sheets[sheetIndex];
    for (const char* address : {"A1", "B3", "F3", "I4", "B13"}) ReadAsTheCommandsDo(sheet, address);
    sheet.Set({13, 2}, CellValue::Of(1234.5678));
    sheet.Set({2, 3}, CellValue::Of(std::string("左 <&>\r\n_x0041_ \"边\"")));
    sheet.Set({5, 4}, CellValue::ErrorOf("#N/A"));
    sheet.Set({1000, kMaxColumns}, CellValue::Of(-0.001));
    sheet.ClearContents(ParseA1("A1:B3"));
    for (const CellAddress cell : sheet.ChangedCells()) written.emplace_back(cell, sheet.Get(cell));
    saved = file.SaveToBytes();
  } catch (const Failure&) {
    return 0;
  }
  try {
    WorkbookFile back = WorkbookFile::FromBytes(std::move(saved), "saved.xlsx", limits);
    const MemoryWorksheet& sheet = *back.Book().Sheets().at(sheetIndex);
    for (const auto& [cell, value] : written) {
      if (!(sheet.Get(cell) == value)) {
        std::fprintf(stderr, "%s reads back differently\n", CellName(cell).c_str());
        __builtin_trap();
      }
    }
  } catch (const Failure& failure) {
    std::fprintf(stderr, "the saved workbook does not read back: %s\n", failure.what());
    __builtin_trap();
  }
  return 0;
}
