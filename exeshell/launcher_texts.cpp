#include "exeshell/launcher_texts.hpp"

#include <charconv>

namespace vialtrak::launcher {

std::string MissingAddinMessage() {
  return "本目录下缺少主要文件\"" + std::string(kAddinFileName) + "\"";
}

std::string ProgressText(std::int32_t tick) {
  return "正在加载程序...." + DecimalText(tick * 14.2) + "%";
}

std::string DecimalText(double value) {
  char text[32];
  // The shortest form within 15 significant digits; to_chars ignores the locale.
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
  return std::string(text, result.ptr);
}

}  // namespace vialtrak::launcher
