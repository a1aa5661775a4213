/*
 * Turns the spreadsheet-style filter text into title and pattern pairs, and fits save paths to the
 * chosen filter. Trimmed and CommaSeparated cut "A (*.sh), *.sh" into trimmed parts that
 * ParseFileFilter pairs. SingleExtension and a letter-case-blind suffix test let
 * WithChosenExtension keep, swap or append an extension. DefaultSaveName strips the folders and
 * drops wildcard names.
 */
#include "calc/file_filter.hpp"

#include <cctype>

#include "engine/failure.hpp"

namespace vialtrak::calc {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Every comma yields a part, so "a,,b" gives three parts with an empty middle one. A trailing
// comma gives an empty last part.
std::vector<std::string_view> CommaSeparated(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto comma = text.find(',');
    parts.push_back(Trimmed(text.substr(0, comma)));
    if (comma == std::string_view::npos) return parts;
    text.remove_prefix(comma + 1);
  }
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  text.remove_prefix(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(suffix[i])))
      return false;
  return true;
}

// ".sh" of a filter that names exactly one extension ("*.sh"), else nothing.
std::string SingleExtension(std::string_view pattern) {
  // "*." alone is too short. "*.sh" gives ".sh", while "*.xls;*.xlsx" or "*.*" give nothing.
  if (pattern.size() < 3 || !pattern.starts_with("*.")) return {};
  const std::string_view extension = pattern.substr(1);
  if (extension.find_first_of("*?;") != std::string_view::npos) return {};
  return std::string(extension);
}

}  // namespace

std::string WithChosenExtension(const std::string& path, const std::vector<FileFilter>& filters,
                                const FileFilter& chosen) {
  const std::string extension = SingleExtension(chosen.pattern);
  if (extension.empty()) return path;
  // With no slash, npos + 1 wraps to 0 and the whole path is the name.
  const std::string_view name = std::string_view(path).substr(path.find_last_of('/') + 1);
  if (EndsWithIgnoringCase(name, extension)) return path;
  for (const FileFilter& other : filters) {
    const std::string otherExtension = SingleExtension(other.pattern);
    // The name must be longer than the extension, so a bare ".sh" is not emptied. With the chosen
    // filter "*.xls", "/t/a.SH" becomes "/t/a.xls".
    if (!otherExtension.empty() && name.size() > otherExtension.size() && EndsWithIgnoringCase(name, otherExtension))
      return path.substr(0, path.size() - otherExtension.size()) + extension;
  }
  // "/t/report" becomes "/t/report.sh".
  return path + extension;
}

std::vector<FileFilter> ParseFileFilter(std::string_view text) {
  if (Trimmed(text).empty()) return {{"所有文件 (*.*)", "*.*"}};
  const std::vector<std::string_view> parts = CommaSeparated(text);
  // An odd count leaves a title without a pattern, as in "A, *.a, B".
  if (parts.size() % 2 != 0) throw Failure("文件类型筛选\"" + std::string(text) + "\"中有一项说明缺少对应的文件类型");
  std::vector<FileFilter> filters;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    if (parts[i].empty() || parts[i + 1].empty())
      throw Failure("文件类型筛选\"" + std::string(text) + "\"中有空的说明或文件类型");
    filters.push_back({std::string(parts[i]), std::string(parts[i + 1])});
  }
  return filters;
}

std::string DefaultSaveName(std::string_view initialName) {
  const auto slash = initialName.find_last_of('/');
  if (slash != std::string_view::npos) initialName.remove_prefix(slash + 1);
  // "*.dxf" gives nothing, and "out.dxf" is kept.
  if (initialName.find_first_of("*?") != std::string_view::npos) return {};
  return std::string(initialName);
}

}  // namespace vialtrak::calc
