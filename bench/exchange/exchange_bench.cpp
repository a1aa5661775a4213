// Times the LandXML export and the import (with its check against the
// engine) of a long alignment: GROUPS groups of a straight, a clothoid, an
// arc and a clothoid, turning alternately right and left, with a vertical
// curve every 500 m.
// Usage: exchange_bench [GROUPS]   (default 2500: 10,000 elements, 1500 km)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "exchange/exchange_commands.hpp"
#include "support/recording_host.hpp"

namespace {

constexpr const char* kSheet = "曲线要素表";

// Writes the origin cells B3 to B6, then each group's four elements (length, start and end
// curvature) in F, G and H from row 3 on, and returns their summed length: each group adds
// 200+100+200+100 = 600 m, so 2500 groups give 1,500,000 m.
double FillRoad(vialtrak::testing::RecordingHost& host, int groups) {
  auto& sheet = host.Sheet(kSheet);
  sheet.Range("B3").SetValue(3400000.0);
  sheet.Range("B4").SetValue(500000.0);
  sheet.Range("B5").SetValue(0.0);
  sheet.Range("B6").SetValue(45.3);
  int row = 3;
  double length = 0;
  for (int g = 0; g < groups; ++g) {
    // Curvature of magnitude 1/800, a radius of 800 m, whose sign flips with each group.
    const double k = (g % 2 == 0 ? 1 : -1) / 800.0;
    const double elements[4][3] = {{200, 0, 0}, {100, 0, k}, {200, k, k}, {100, k, 0}};
    for (const auto& e : elements) {
      sheet.Cell('F', row).SetValue(e[0]);
      sheet.Cell('G', row).SetValue(e[1]);
      sheet.Cell('H', row).SetValue(e[2]);
      length += e[0];
      ++row;
    }
  }
  // One PVI every 500 m from station 0, enough to reach the end: 600 m with one group gives 2
  // PVIs, at 0 and 500 m.
  const int pvis = static_cast<int>(length / 500) + 1;
  for (int i = 0; i < pvis; ++i) {
    sheet.Cell('I', 3 + i).SetValue(i * 500.0);
    sheet.Cell('J', 3 + i).SetValue(100.0 + (i % 2) * 5);
    // Only interior PVIs get a value in K; the first and last are left empty.
    if (i > 0 && i + 1 < pvis) sheet.Cell('K', 3 + i).SetValue(8000.0);
  }
  return length;
}

template <typename Work>
double Seconds(Work work) {
  // steady_clock is monotonic, so clock changes cannot skew the measured span of the call.
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // A non-numeric argument makes atoi return 0, so zero groups: no elements and one PVI at station
  // 0.
  const int groups = argc > 1 ? std::atoi(argv[1]) : 2500;
  vialtrak::testing::RecordingHost original, imported;
  const double length = FillRoad(original, groups);
  imported.Sheet(kSheet);
  const std::string path = (std::filesystem::temp_directory_path() / "exchange_bench.xml").string();
  const double exportSeconds = Seconds([&] { vialtrak::exchange::ExportLandXml(original, path); });
  vialtrak::exchange::ImportSummary summary;
  const double importSeconds = Seconds([&] { summary = vialtrak::exchange::ImportLandXml(imported, path, std::nullopt); });
  std::printf("%d elements, %.0f km, file %.1f MB\n", groups * 4, length / 1000,
              static_cast<double>(std::filesystem::file_size(path)) / 1e6);
  std::printf("export %.3f s, import with check %.3f s, largest gap %.2e m\n", exportSeconds, importSeconds,
              summary.largestGap);
  std::filesystem::remove(path);
  return 0;
}
