// Writes a workbook of ROWS rows of COLUMNS numbers under a header row, as a
// result table of surveyed coordinates looks. libxlsxwriter's constant-memory
// mode writes it row by row. Usage: make_large_workbook ROWS COLUMNS OUT.xlsx
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ROWS COLUMNS OUT.xlsx\n", argv[0]);
    return 2;
  }
  const long rows = std::atol(argv[1]);
  const int columns = std::atoi(argv[2]);
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* workbook = workbook_new_opt(argv[3], &options);
  if (!workbook) {
    std::fprintf(stderr, "cannot create %s\n", argv[3]);
    return 1;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "成果表");
  for (int c = 0; c < columns; ++c) {
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), ("列" + std::to_string(c + 1)).c_str(), nullptr);
  }
  for (long r = 1; r <= rows; ++r) {
    // Coordinates in the millions with millimetres, as the commands write them.
    for (int c = 0; c < columns; ++c) {
      const double value = 3400000.0 + static_cast<double>(r) * 1.237 + c * 1000.0 + (r * 7 + c) % 1000 / 1000.0;
      worksheet_write_number(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), value, nullptr);
    }
  }
  workbook_add_worksheet(workbook, "说明");
  const lxw_error error = workbook_close(workbook);
  if (error != LXW_NO_ERROR) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[3], lxw_strerror(error));
    return 1;
  }
  return 0;
}
