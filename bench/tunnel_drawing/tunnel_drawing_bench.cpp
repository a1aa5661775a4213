// Times the tunnel section drawing of 1,000 sections of 60 points each
// (60,000 measured points every 5 m along a 6 km straight), against the
// write of the same file's bytes alone: the drawing's own work is the
// difference. Goal: well under a second beyond the file's write.
// Usage: tunnel_drawing_bench [DRAWING_PATH]   (default: tunnel_drawing_bench.dxf
// in the temporary directory, removed afterwards)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "bench_host.hpp"
#include "commands/commands.hpp"
#include "drawing/fdxf.hpp"

namespace {

using vialtrak::host::MemoryWorksheet;

constexpr int kSections = 1000;
constexpr int kPointsPerSection = 60;
constexpr double kX0 = 3000000;
constexpr double kY0 = 500000;
constexpr double kGradeElevation = 100;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A 6 km straight due north at elevation 100 m.
void FillCurveSheet(MemoryWorksheet& sheet) {
  sheet.Range("B3").SetValue(kX0);
  sheet.Range("B4").SetValue(kY0);
  sheet.Range("B5").SetValue(0.0);
  sheet.Range("B6").SetValue(0.0);
  sheet.Range("F3").SetValue(6000.0);
  sheet.Range("G3").SetValue(0.0);
  sheet.Range("H3").SetValue(0.0);
  sheet.Range("I3").SetValue(-1000.0), sheet.Range("J3").SetValue(kGradeElevation), sheet.Range("K3").SetValue(0.0);
  sheet.Range("I4").SetValue(5000.0), sheet.Range("J4").SetValue(kGradeElevation), sheet.Range("K4").SetValue(0.0);
  sheet.Range("I5").SetValue(10000.0), sheet.Range("J5").SetValue(kGradeElevation), sheet.Range("K5").SetValue(0.0);
  sheet.Range("L3").SetValue(0.0), sheet.Range("M3").SetValue(-2.0), sheet.Range("N3").SetValue(-2.0);
}

// The two-lane section (arch 5.5 about (0, 1.5), walls 8.0 about (+-2, 0),
// H 1.5) on the centre line, 0.55 m of lining and allowance, and every 5 m a
// round of 60 points that waves 8 cm about 2 cm of over-break.
void FillTunnelSheet(MemoryWorksheet& sheet) {
  const std::pair<const char*, double> design[] = {{"K3", 5.5}, {"L3", 8.0}, {"M3", 0.0}, {"N3", 1.5},
                                                   {"L4", 0.0}, {"L5", 1.5}, {"N4", 2.0}, {"N5", 0.0},
                                                   {"O4", -2.0}, {"O5", 0.0}, {"L13", 0.0}, {"M13", 6000.0},
                                                   {"N13", 0.45}, {"O13", 0.10}};
  for (const auto& [cell, value] : design) sheet.Range(cell).SetValue(value);
  sheet.Range("K13").SetValue(std::string("IV级"));
  struct Span {
    double x, y, radius, first, last;
    int count;
  };
  const Span spans[] = {{2, 0, 8.55, 187, 146, 10}, {0, 1.5, 6.05, 140, 40, 40}, {-2, 0, 8.55, 34, -7, 10}};
  int32_t row = 3;
  for (int section = 0; section < kSections; ++section) {
    const double station = 100 + 5.0 * section;
    int k = 0;
    for (const Span& span : spans) {
      for (int i = 0; i < span.count; ++i, ++k) {
        const double degrees = span.first + (span.last - span.first) * (i + 0.5) / span.count;
        const double a = degrees * std::numbers::pi / 180;
        const double r = span.radius + 0.08 * std::sin(0.7 * k + section) + 0.02;
        const double x = span.x + r * std::cos(a);
        const double y = span.y + r * std::sin(a);
        sheet.Cell('A', row).SetValue(kX0 + station);
        sheet.Cell('B', row).SetValue(kY0 + x);
        sheet.Cell('C', row).SetValue(kGradeElevation + 1.5 + y);
        ++row;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool keep = argc > 1;
  const std::string path =
      keep ? argv[1] : (std::filesystem::temp_directory_path() / "tunnel_drawing_bench.dxf").string();
  vialtrak::bench::BenchHost host(path);
  FillCurveSheet(host.workbook.Add("曲线要素表"));
  FillTunnelSheet(host.workbook.Add("隧道断面计算"));

  vialtrak::Alignment alignment;
  if (!vialtrak::bench::LoadedAlignment(host, alignment)) return 1;
  vialtrak::drawing::Fdxf dxf;
  const auto start = std::chrono::steady_clock::now();
  const vialtrak::Outcome outcome =
      vialtrak::commands::TunnelDrawing(host, alignment, vialtrak::commands::TunnelBore::Right, dxf);
  const auto drawn = std::chrono::steady_clock::now();
  if (!outcome.IsCompleted()) return 1;

  // The same bytes written alone, as the drawing writes them: in pieces of 1 MiB.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string copy = path + ".copy";
  const auto writeStart = std::chrono::steady_clock::now();
  if (std::FILE* file = std::fopen(copy.c_str(), "wb")) {
    for (std::size_t at = 0; at < bytes.size(); at += std::size_t{1} << 20)
      std::fwrite(bytes.data() + at, 1, std::min(bytes.size() - at, std::size_t{1} << 20), file);
    std::fclose(file);
  }
  const auto written = std::chrono::steady_clock::now();
  std::filesystem::remove(copy);

  const double total = Seconds(drawn - start);
  const double write = Seconds(written - writeStart);
  std::printf("%d sections of %d points: drawing %.1f MB in %.3f s (the sheet read, every point projected, the\n"
              "sections measured and drawn, the table written); the file's bytes alone %.3f s; beyond the write %.3f s\n",
              kSections, kPointsPerSection, static_cast<double>(bytes.size()) / 1e6, total, write, total - write);
  if (!keep) std::filesystem::remove(path);
  return 0;
}
