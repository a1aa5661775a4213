#include "database/header_text.hpp"

#include <algorithm>

#include "engine/failure.hpp"
#include "host/gbk.hpp"

namespace vialtrak::database {
namespace {

// Bytes of the UTF-8 character that begins with `lead`; a stray byte is one.
std::size_t CharacterBytes(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The first `count` characters of `text`, padded with NUL characters to `count`.
std::string PaddedCharacters(std::string_view text, std::size_t count) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size() && characters < count; ++characters) {
    const std::size_t length = std::min(CharacterBytes(static_cast<unsigned char>(text[at])), text.size() - at);
    out.append(text.substr(at, length));
    at += length;
  }
  out.append(count - characters, '\0');
  return out;
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string_view BeforeNul(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

std::string HeaderFieldBytes(const RouteNames& names) {
  const std::string text = std::string(kHeaderFixedText) + names.first + "@" + names.second;
  std::string bytes = host::Utf8ToGbk(PaddedCharacters(text, kHeaderCharacters));
  // Bytes beyond the field are lost; the directory follows it directly.
  if (bytes.size() > static_cast<std::size_t>(kHeaderFieldBytes)) bytes.resize(kHeaderFieldBytes);
  const std::string_view readBack = std::string_view(bytes).substr(0, kHeaderReadBytes);
  if (!SplitHeaderText(host::GbkToUtf8(readBack))) {
    throw Failure("线路名称(单元格 B1)太长, 数据库文件头放不下, 保存后将无法打开; 请缩短后再保存");
  }
  return bytes;
}

std::optional<RouteNames> SplitHeaderText(std::string_view text) {
  text = Trimmed(text);
  const auto first = text.find('@');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = text.find('@', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto third = text.find('@', second + 1);
  const std::string_view field1 = text.substr(first + 1, second - first - 1);
  const std::string_view field2 =
      third == std::string_view::npos ? text.substr(second + 1) : text.substr(second + 1, third - second - 1);
  // A cell holds no NUL: B1 is cut there too, which changes nothing for a
  // file this program wrote and keeps a damaged one from putting NULs in a cell.
  return RouteNames{std::string(BeforeNul(field1)), std::string(BeforeNul(field2))};
}

}  // namespace vialtrak::database
