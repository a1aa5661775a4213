// Fuzz target of the project-file reader: any bytes either read as a
// project or fail with a Failure; no crash, no leak, no allocation beyond
// the input. What was read must write and read back to the same doubles.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "database/project_file.hpp"

namespace {

using vialtrak::Alignment;

template <typename Record>
bool SameRecords(const std::vector<Record>& a, const std::vector<Record>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Record)) == 0);
}

bool SameAlignment(const Alignment& a, const Alignment& b) {
  return SameRecords(a.Elements, b.Elements) && SameRecords(a.VerticalCurves, b.VerticalCurves) &&
         SameRecords(a.CrossSlopes, b.CrossSlopes) &&
         std::memcmp(&a.ChainBreakStation, &b.ChainBreakStation, sizeof(double)) == 0 &&
         std::memcmp(&a.ChainBreakLength, &b.ChainBreakLength, sizeof(double)) == 0 &&
         std::memcmp(&a.MedianHalfWidth, &b.MedianHalfWidth, sizeof(double)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vialtrak::database;
  Project project;
  try {
    project = ParseProject({reinterpret_cast<const char*>(data), size});
  } catch (const vialtrak::Failure&) {
    return 0;
  }
  std::string written;
  try {
    written = ProjectBytes(project.names, project.alignment);
  } catch (const vialtrak::Failure&) {
    return 0;  // names that no longer fit the header once re-encoded
  }
  if (!SameAlignment(ParseProject(written).alignment, project.alignment)) __builtin_trap();
  return 0;
}
