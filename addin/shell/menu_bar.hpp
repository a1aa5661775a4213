#pragma once
// The menu "Vialtrak" on the spreadsheet's menu bar: the exchange commands,
// which ask for their files themselves, and the commands that came after the
// command bar, which run through the command table like its buttons. The
// Calc extension's configuration, the click entry, `vialtrak run` and
// `vialtrak buttons` read this one table. The command bar keeps its eighteen
// buttons.
#include <array>
#include <string_view>

namespace vialtrak {

struct MenuEntry {
  std::string_view caption;
  std::string_view tag;
};

inline constexpr std::string_view kMenuTitle = "Vialtrak";

inline constexpr auto kMenu = std::to_array<MenuEntry>({
    {"导入 LandXML…", "ImportLandXml"},
    {"导出 LandXML…", "ExportLandXml"},
    {"导出放样点…", "ExportSetoutPoints"},
    {"交点法转线元", "PiToElements"},
    {"边坡放样", "SlopeStake"},
    {"隧道断面图…", "TunnelDrawing"},
});

constexpr bool IsMenuTag(std::string_view tag) {
  for (const MenuEntry& entry : kMenu)
    if (entry.tag == tag) return true;
  return false;
}

}  // namespace vialtrak
