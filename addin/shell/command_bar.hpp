#pragma once
// The command bar: its name and its eighteen buttons in order. The Calc
// toolbar, `vialtrak buttons` and the tests all read this one table.
#include <array>
#include <cstdint>
#include <string_view>

namespace vialtrak {

struct CommandBarButton {
  std::string_view caption;  // empty: no caption (the tooltip stands alone)
  std::string_view tooltip;  // empty: the caption serves as tooltip
  std::string_view tag;
  int32_t faceId;
  bool beginGroup;
  std::string_view Tooltip() const { return tooltip.empty() ? caption : tooltip; }
};

inline constexpr std::string_view kCommandBarName = "砾川弧衡-澄垣线控";

inline constexpr std::array<CommandBarButton, 18> kCommandBar{{
    {"关于", "", "AboutMe", 609, false},
    {"打开数据库", "", "OpenDateBase", 23, true},
    {"", "保存数据库", "CloseDateBase", 271, false},
    {"清空计算数据", "", "ClearSheet", 47, false},
    {"计算桩号绘制路线", "", "AutoCalcZh", 1539, true},
    {"绘制平面图", "", "AutoDrawPlan", 1081, false},
    {"单点XY计算", "", "CalcOnePoint", 3121, true},
    {"批量XYZ计算", "", "CalcPoints", 529, false},
    {"批量反算", "", "FClalpoints", 202, false},
    {"结构物计算", "", "Clacobject", 657, false},
    {"左线隧道", "", "TunnelLeft", 91, true},
    {"连拱隧道", "", "TunnelArch", 3631, false},
    {"右线隧道", "", "TunnelRight", 97, false},
    {"导线参数", "", "GuideLine", 304, true},
    {"平差计算", "", "PATB", 1648, false},
    {"展点成图", "", "DrawConnectPoint", 430, false},
    {"计算器", "", "StartCALC", 283, true},
    {"记事本", "", "StartNotepad", 7, false},
}};

}  // namespace vialtrak
