#pragma once
// Small alignments typed into the curve-element sheet of a test host, loaded
// through the command layer's loader as the dispatcher loads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "support/recording_host.hpp"

namespace vialtrak::testing {

inline constexpr const char* kCurveSheet = "曲线要素表";

// One straight element heading `azimuthDms` from (0, 0) at `startStation`;
// profile rows (0, 0), (100, 2), (200, 0) with radius 1000 in the middle;
// cross slopes -2 % on both sides from station 0 to 1000; median half-width 0.5.
inline void PutStraightRoad(RecordingHost& host, double length = 1000, double startStation = 0,
                            double azimuthDms = 0) {
  const std::string s = kCurveSheet;
  host.Put(s, "B3", 0.0);
  host.Put(s, "B4", 0.0);
  host.Put(s, "B5", startStation);
  host.Put(s, "B6", azimuthDms);
  host.Put(s, "B9", 0.5);
  host.Put(s, "F3", length);
  host.Put(s, "G3", 0.0);
  host.Put(s, "H3", 0.0);
  const double profile[3][3] = {{0, 0, 0}, {100, 2, 1000}, {200, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    const std::string row = std::to_string(3 + i);
    host.Put(s, "I" + row, profile[i][0]);
    host.Put(s, "J" + row, profile[i][1]);
    if (i == 1) host.Put(s, "K" + row, profile[i][2]);
  }
  host.Put(s, "L3", 0.0);
  host.Put(s, "M3", -2.0);
  host.Put(s, "N3", -2.0);
  host.Put(s, "L4", 1000.0);
  host.Put(s, "M4", -2.0);
  host.Put(s, "N4", -2.0);
}

inline void PutChainBreak(RecordingHost& host, double station, double length) {
  host.Put(kCurveSheet, "B7", station);
  host.Put(kCurveSheet, "B8", length);
}

inline Alignment LoadRoad(RecordingHost& host) {
  Alignment alignment;
  std::string why;
  EXPECT_EQ(commands::LoadAlignment(host, alignment, &why), 0) << why;
  return alignment;
}

// Every cell of a sheet, to show that a command changed none of them.
inline std::vector<std::vector<host::CellValue>> Snapshot(RecordingHost& host, std::string_view sheet) {
  auto& cells = host.Sheet(sheet);
  std::vector<std::vector<host::CellValue>> rows;
  for (int32_t r = 1; r <= cells.RowCount(); ++r) rows.push_back(cells.RowValues(r));
  return rows;
}

// A command refusing its input: how the sheet is spoilt, and the parts of
// the text that its message must show.
struct RefusedCase {
  const char* name;
  void (*arrange)(RecordingHost&);
  std::vector<std::string> inMessage;
};

// Runs a command that must refuse: one message box with every part, the
// sheet as it was, screen updating on again.
template <class Run>
void ExpectRefused(RecordingHost& host, std::string_view sheet, Run run, const std::vector<std::string>& inMessage) {
  const auto before = Snapshot(host, sheet);
  run();
  EXPECT_EQ(Snapshot(host, sheet), before);
  const auto boxes = host.EventsStartingWith("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  for (const std::string& part : inMessage) EXPECT_NE(boxes[0].find(part), std::string::npos) << boxes[0];
  EXPECT_EQ(host.events.back(), "screen: on");
}

inline double NumberAt(RecordingHost& host, std::string_view sheet, std::string_view address) {
  const host::CellValue value = host.At(sheet, address);
  EXPECT_EQ(value.kind, host::CellValue::Kind::Number) << address;
  return value.number;
}

inline std::string TextAt(RecordingHost& host, std::string_view sheet, std::string_view address) {
  const host::CellValue value = host.At(sheet, address);
  EXPECT_EQ(value.kind, host::CellValue::Kind::Text) << address;
  return value.text;
}

}  // namespace vialtrak::testing
