#pragma once
// The command table: which tag runs what, in the order tags are compared,
// with the status texts of every timed command. The dispatcher, the Calc
// binding and the tests read this one table.
#include <array>
#include <cstddef>
#include <string_view>

namespace vialtrak {

enum class CommandKind : unsigned char {
  Nothing,   // a known tag that runs nothing
  Timed,     // status texts before and after, elapsed milliseconds at the end
  LoadOnly,  // only the load, answered by a message box
  Untimed,   // runs without status texts
};

struct CommandEntry {
  std::string_view tag;
  CommandKind kind;
  bool loadsAlignment;
  bool startsBeforeLoad;           // the start tick is taken before the load
  std::string_view beforeText;     // before the command runs
  std::string_view betweenText;    // between the two steps of a two-step command
  std::string_view finalPrefix;    // followed by the milliseconds and kFinalSuffix
  std::string_view loadFailedText; // status text when the load fails; empty: none
};

inline constexpr std::string_view kFinalSuffix = ")毫秒";
inline constexpr std::string_view kReloadSucceeded = "采集数据成功";
inline constexpr std::string_view kReloadFailed = "采集数据失败";
// Begins the message box of a failed load; the reason follows.
inline constexpr std::string_view kLoadFailedPrefix = "曲线要素表的数据无法载入: ";
// The last status text of a command stopped at a dialog.
inline constexpr std::string_view kCancelledText = "已取消";
// The last status text of a command that failed without saying why.
inline constexpr std::string_view kUnfinishedText = "命令未完成";
// The message box of a failure that says nothing about itself.
inline constexpr std::string_view kUnknownFailureText = "命令因未知错误而中止";

namespace command_texts {
inline constexpr std::string_view kCalcWait = "[1/2]计算数据和处理数据过程,需要花费0到2分钟时间,请等待......";
inline constexpr std::string_view kCalcDone = "[2/2]计算完成,用时(";
inline constexpr std::string_view kTunnelWait = "[1/2]计算隧道断面,需要花费0到2分钟时间,请等待......";
inline constexpr std::string_view kSlopeStakeWait = "[1/2]计算边坡放样,请等待......";
inline constexpr std::string_view kCheckDatabase = "请检查数据库正确性";
}  // namespace command_texts

inline constexpr auto kCommandTable = std::to_array<CommandEntry>({
    {"ExcelbaZy", CommandKind::Nothing, false, false, {}, {}, {}, {}},
    {"AutoCalcZh", CommandKind::Timed, true, false, command_texts::kCalcWait, {}, command_texts::kCalcDone, {}},
    {"AutoDrawPlan", CommandKind::Timed, false, false,
     "[1/2]计算数据和处理数据绘图过程,需要花费0到2分钟时间,请等待......", {}, "[2/2]绘图完成,用时(", {}},
    {"CalcPoints", CommandKind::Timed, true, true,
     "[1/3]计算数据和处理数据过程,需要花费1到2分钟时间,请等待......",
     "[2/3]计算数据和处理数据过程,需要花费1到2分钟时间,请等待......", "[3/3]计算完成,用时(",
     "请检查数据库正确性"},
    {"Clacobject", CommandKind::Timed, true, false, command_texts::kCalcWait, {}, command_texts::kCalcDone, {}},
    {"ReloadData", CommandKind::LoadOnly, true, false, {}, {}, {}, {}},
    {"OpenDateBase", CommandKind::Timed, false, false, "[1/2]打开数据库过程,请选择数据库文件......", {},
     "[2/2]数据库打开完成,用时(", {}},
    {"CloseDateBase", CommandKind::Timed, true, false, "[1/2]导出数据库过程,请选择保存位置......", {},
     "[2/2]数据库导出完成,用时(", {}},
    {"FClalpoints", CommandKind::Timed, true, false, command_texts::kCalcWait, {}, command_texts::kCalcDone, {}},
    {"CalcOnePoint", CommandKind::Timed, true, false, "[1/2]计算数据和处理数据过程......", {},
     command_texts::kCalcDone, {}},
    {"ClearSheet", CommandKind::Untimed, false, false, {}, {}, {}, {}},
    {"AboutMe", CommandKind::Untimed, false, false, {}, {}, {}, {}},
    {"StartNotepad", CommandKind::Untimed, false, false, {}, {}, {}, {}},
    {"StartCALC", CommandKind::Untimed, false, false, {}, {}, {}, {}},
    {"GuideLine", CommandKind::Timed, false, false, "[1/2]导线计算过程,请等待......", {}, command_texts::kCalcDone, {}},
    {"PATB", CommandKind::Timed, false, false, "[1/2]导线计算过程,请等待......", {}, command_texts::kCalcDone, {}},
    {"DrawConnectPoint", CommandKind::Timed, false, false, "[1/2]展点绘图过程,需要花费0到2分钟时间,请等待......", {},
     "[2/2]绘图完成,用时(", {}},
    {"TunnelLeft", CommandKind::Timed, true, false, command_texts::kTunnelWait, {}, command_texts::kCalcDone,
     command_texts::kCheckDatabase},
    {"TunnelArch", CommandKind::Timed, true, false, command_texts::kTunnelWait, {}, command_texts::kCalcDone,
     command_texts::kCheckDatabase},
    {"TunnelRight", CommandKind::Timed, true, false, command_texts::kTunnelWait, {}, command_texts::kCalcDone,
     command_texts::kCheckDatabase},
    {"SlopeStake", CommandKind::Timed, true, false, command_texts::kSlopeStakeWait, {}, command_texts::kCalcDone,
     command_texts::kCheckDatabase},
    // Writes the curve-element sheet instead of reading it: no load first.
    {"PiToElements", CommandKind::Timed, false, false, "[1/2]交点法转线元,请等待......", {}, command_texts::kCalcDone,
     {}},
    // On the menu only: the section drawing of the tunnel.
    {"TunnelDrawing", CommandKind::Timed, true, false, "[1/2]绘制隧道断面图,需要花费0到2分钟时间,请等待......", {},
     "[2/2]绘图完成,用时(", command_texts::kCheckDatabase},
});

// The row whose tag equals `tag` exactly (the first one), or
// kCommandTable.size() for any other tag: the last row, which only hands the
// status bar back.
constexpr std::size_t CommandRowOf(std::string_view tag) {
  for (std::size_t row = 0; row < kCommandTable.size(); ++row)
    if (kCommandTable[row].tag == tag) return row;
  return kCommandTable.size();
}

}  // namespace vialtrak
