#pragma once
// The small commands of the command bar that compute nothing: clearing the
// results, the about box, the notes window and the companion application.
#include <array>
#include <string>
#include <string_view>

#include "host/host.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::utility {

struct ClearedRange {
  std::string_view sheet;
  std::string_view range;
  // A sheet that came after the first workbooks: one made before it lacks
  // the sheet, and the clearing passes over it.
  bool addedLater = false;
};

// What "ClearSheet" clears, in this order: results only, never an input.
// On the batch sheet that is D to J, the skew angles in C being the user's;
// on the slope-staking sheet D to L, the section templates beside them kept.
inline constexpr std::array<ClearedRange, 9> kClearedRanges{{
    {kCurveSheet, "D3:D65536"},
    {kCurveSheet, "B13"},
    {kCurveSheet, "B15"},
    {kCurveSheet, "B17"},
    {kResultSheet, "A3:H65536"},
    {kBatchXyzSheet, "D4:J65536"},
    {kBatchInverseSheet, "C3:D65536"},
    {kPiSheet, "G3:R65536", true},
    {kSlopeStakeSheet, "D4:L65536", true},
}};

inline constexpr std::string_view kAboutTitle = "About...";

// "Version: 2.1<TAB>RC4618": major, minor and revision of this build.
std::string AboutText();

// Clears the result ranges; a missing sheet that is not one added later
// stops it at that range with a Failure, the ranges before it staying
// cleared.
void ClearSheet(host::Host& host);
void AboutMe(host::Host& host);
void StartNotepad(host::Host& host);
void StartCALC(host::Host& host);

}  // namespace vialtrak::utility
