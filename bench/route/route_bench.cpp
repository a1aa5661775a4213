// Times the station-table command on a 100 km road at 10 m intervals: about
// 10,000 result rows and a route drawing of about 40,000 entities.
// Usage: route_bench [DRAWING_PATH]   (default: route_bench.dxf in the
// temporary directory, removed afterwards)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "commands/commands.hpp"
#include "drawing/fdxf.hpp"
#include "bench_host.hpp"
#include "host/memory_sheet.hpp"

namespace {

using vialtrak::bench::BenchHost;
using vialtrak::host::MemoryWorksheet;

// 150 groups of a straight, a clothoid, an arc and a clothoid (about 100 km),
// a rolling profile and one cross slope; interval 10 m; half-widths 7.5 m.
void FillCurveSheet(MemoryWorksheet& sheet) {
  sheet.Range("B3").SetValue(3400000.0);
  sheet.Range("B4").SetValue(500000.0);
  sheet.Range("B5").SetValue(10000.0);
  sheet.Range("B6").SetValue(45.3);
  sheet.Range("B9").SetValue(0.5);
  sheet.Range("B10").SetValue(10.0);
  int32_t row = 3;
  for (int group = 0; group < 150; ++group) {
    const double k = (group % 2 ? -1.0 : 1.0) / (600 + 40 * (group % 5));
    const double elements[4][3] = {{250, 0, 0}, {120, 0, k}, {180, k, k}, {120, k, 0}};
    for (const auto& element : elements) {
      sheet.Cell('F', row).SetValue(element[0]);
      sheet.Cell('G', row).SetValue(element[1]);
      sheet.Cell('H', row).SetValue(element[2]);
      ++row;
    }
  }
  // Profile: a vertical-intersection point every 2 km beyond both ends.
  row = 3;
  for (double station = 8000; station <= 122000; station += 2000, ++row) {
    sheet.Cell('I', row).SetValue(station);
    sheet.Cell('J', row).SetValue(300 + (row % 2) * 8.0);
    sheet.Cell('K', row).SetValue(20000.0);
  }
  sheet.Range("L3").SetValue(9000.0), sheet.Range("M3").SetValue(-2.0), sheet.Range("N3").SetValue(-2.0);
  for (int32_t r = 3; r < 3 + 11000; ++r) {
    sheet.Cell('C', r).SetValue(7.5);
    sheet.Cell('E', r).SetValue(7.5);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool keep = argc > 1;
  const std::string path =
      keep ? argv[1] : (std::filesystem::temp_directory_path() / "route_bench.dxf").string();
  BenchHost host(path);
  FillCurveSheet(host.workbook.Add("曲线要素表"));
  host.workbook.Add("成果表");

  vialtrak::Alignment alignment;
  if (!vialtrak::bench::LoadedAlignment(host, alignment)) return 1;
  vialtrak::commands::RouteLists lists;
  vialtrak::drawing::Fdxf dxf;

  const auto start = std::chrono::steady_clock::now();
  vialtrak::commands::AutoCalcZh(host, alignment, lists, dxf);
  const auto end = std::chrono::steady_clock::now();

  const double length = alignment.Elements.back().EndStation - alignment.Elements.front().StartStation;
  const auto bytes = std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
  std::printf("road %.1f km, %zu elements: %zu rows, drawing %.1f MB, AutoCalcZh %.1f ms\n", length / 1000,
              alignment.Elements.size(), lists.stations.size(), static_cast<double>(bytes) / 1e6,
              std::chrono::duration<double, std::milli>(end - start).count());
  if (!keep) std::filesystem::remove(path);
  return 0;
}
