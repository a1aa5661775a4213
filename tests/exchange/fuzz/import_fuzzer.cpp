// Fuzz target of `landxml-import`: the file read from memory, its alignments
// listed, and each of the first few read, checked against the engine and
// written into a curve-element sheet in memory, as the import does. Any
// bytes either fail with a Failure or go the whole way; no crash, no leak,
// no hang. What the import wrote must load with the ordinary loader.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/commands.hpp"
#include "exchange/exchange_commands.hpp"
#include "exchange/landxml_reader.hpp"
#include "host/memory_sheet.hpp"
#include "shell/template_layout.hpp"

namespace {

using namespace vialtrak;

constexpr std::size_t kAlignmentsTried = 4;

// A profile of the sheet's own, which an alignment without one keeps.
void PutProfile(host::Worksheet& sheet) {
  const double profile[3][2] = {{0, 100}, {500, 105}, {1000, 101}};
  for (int row = 0; row < 3; ++row) {
    sheet.Cell('I', 3 + row).SetValue(profile[row][0]);
    sheet.Cell('J', 3 + row).SetValue(profile[row][1]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const exchange::LandXmlDocument document(exchange::LandXmlDocument::Bytes{bytes, "fuzz.xml"});
    const std::size_t alignments = exchange::ListAlignments(document).size();
    for (std::size_t i = 0; i < std::min(alignments, kAlignmentsTried); ++i) {
      host::MemoryWorksheet sheet{std::string(kCurveSheet)};
      PutProfile(sheet);
      try {
        exchange::ImportDesign(sheet, document, i, exchange::kDefaultTolerance);
      } catch (const Failure&) {
        continue;  // refused
      }
      Alignment alignment;
      std::string why;
      if (commands::LoadAlignmentFrom(sheet, alignment, &why) != 0) __builtin_trap();
    }
  } catch (const Failure&) {
  }
  return 0;
}
