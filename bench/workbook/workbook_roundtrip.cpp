// Opens a workbook, changes one cell of its first sheet and saves it: the
// work the command-line host does around every command.
// Usage: workbook_roundtrip FILE.xlsx
#include <chrono>
#include <cstdio>
#include <exception>

#include "xlsx/workbook_file.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.xlsx\n", argv[0]);
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
  };
  try {
    const auto start = Clock::now();
    auto file = vialtrak::host::WorkbookFile::Open(argv[1]);
    const double opened = seconds(start);
    auto& sheet = *file.Book().Sheets().front();
    long cells = 0;
    for (int32_t row = 1; row <= sheet.RowCount(); ++row) cells += sheet.ColumnCount(row);
    sheet.Range("B2").SetValue(sheet.Range("B2").Number() + 1);
    const auto saving = Clock::now();
    file.Save();
    std::printf("open %.2f s, save %.2f s, %d rows, %ld cell slots in \"%s\"\n", opened, seconds(saving),
                sheet.RowCount(), cells, sheet.Name().c_str());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
  return 0;
}
