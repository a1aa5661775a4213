#pragma once
// What the launcher says to the user, and the progress text of a timer tick.
#include <cstdint>
#include <string>
#include <string_view>

namespace vialtrak::launcher {

inline constexpr std::string_view kWindowCaption = "Karvex  V1.1";
inline constexpr std::string_view kStartCaption = "开始";
inline constexpr std::string_view kExitCaption = "退出";

// The add-in library that lies beside the launcher, as the build names it.
inline constexpr std::string_view kAddinFileName = "libVialtrak.so";

// Message boxes that give no caption of their own carry the launcher's title.
inline constexpr std::string_view kLauncherTitle = "工程1";
inline constexpr std::string_view kCannotRunCaption = "程序不能运行";
inline constexpr std::string_view kCalcMissingMessage =
    "该程序是建立在LibreOffice Calc 7 版本以上的 程序.请安装LibreOffice Calc 7 以上版本 再运行本程序";

// Label1 while the add-in registers, which can take a few seconds.
inline constexpr std::string_view kRegisteringText = "正在注册加载项....";

// Label1, when the start button fails after the library was found; the
// failure's description follows.
inline constexpr std::string_view kStartFailedPrefix = "启动失败: ";

// "本目录下缺少主要文件" and the file name between ASCII double quotes.
std::string MissingAddinMessage();

// "正在加载程序...." and tick × 14.2 percent: 14.2, 28.4, ... 71, ... 99.4.
std::string ProgressText(std::int32_t tick);

// A number as the user reads it: at most 15 significant digits, no trailing
// zeros and no exponent for the sizes that occur here, so 3 × 14.2
// (42.599999999999994 in binary) reads "42.6" and 5 × 14.2 reads "71".
// Independent of the process locale: the point is always ".".
std::string DecimalText(double value);

}  // namespace vialtrak::launcher
