#pragma once
// What the open and save commands share with the user: the file filter and
// the title of their dialogs and messages.
#include <string_view>

namespace vialtrak::database {

inline constexpr std::string_view kFileFilter = "砾川弧衡数据库文件 (*.sh), *.sh";
inline constexpr std::string_view kNoticeTitle = "提示";

}  // namespace vialtrak::database
