#pragma once
// What the open and save commands share with the user: the sheet they work
// on and the file filter of their dialogs.
#include <string_view>

namespace vialtrak::database {

inline constexpr std::string_view kCurveElementSheet = "曲线要素表";
inline constexpr std::string_view kFileFilter = "砾川弧衡数据库文件 (*.sh), *.sh";
inline constexpr std::string_view kNoticeTitle = "提示";

}  // namespace vialtrak::database
