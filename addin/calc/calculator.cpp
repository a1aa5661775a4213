/*
 * Finds a desktop calculator by walking a PATH value. AbsoluteFolders splits the value into its
 * absolute folders, and FindCalculator tries each name of kCalculators in every folder in turn, so
 * the order of the list outranks the order of PATH. FindInstalledCalculator supplies the process's
 * PATH and a stat/access check, and NoCalculatorText lists the same names for the message.
 */
#include "calc/calculator.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vialtrak::calc {
namespace {

// Splits on ':' and drops empty and relative segments: "/usr/bin::bin:/bin" gives "/usr/bin" and
// "/bin". The views point into `path`'s buffer.
std::vector<std::string_view> AbsoluteFolders(std::string_view path) {
  std::vector<std::string_view> folders;
  while (!path.empty()) {
    const auto colon = path.find(':');
    const std::string_view folder = path.substr(0, colon);
    if (!folder.empty() && folder.front() == '/') folders.push_back(folder);
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  return folders;
}

bool IsExecutableFile(const std::string& file) {
  struct stat status {};
  // Both tests must pass: a regular file that this process may execute. A folder named like a
  // calculator fails S_ISREG.
  return stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(file.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> FindCalculator(std::string_view path,
                                          const std::function<bool(const std::string&)>& isExecutable) {
  const std::vector<std::string_view> folders = AbsoluteFolders(path);
  for (std::string_view calculator : kCalculators) {
    for (std::string_view folder : folders) {
      std::string file(folder);
      // The folders are never empty, so back() is defined.
      if (file.back() != '/') file += '/';
      file += calculator;
      if (isExecutable(file)) return file;
    }
  }
  return std::nullopt;
}

std::optional<std::string> FindInstalledCalculator() {
  const char* path = std::getenv("PATH");
  // Without PATH, a fixed default list of folders is searched.
  return FindCalculator(path ? path : "/usr/local/bin:/usr/bin:/bin", IsExecutableFile);
}

std::string NoCalculatorText() {
  std::string text = "没有找到计算器程序。请安装以下任一程序后再试：";
  for (std::size_t i = 0; i < kCalculators.size(); ++i) {
    if (i > 0) text += "、";
    text += kCalculators[i];
  }
  return text;
}

}  // namespace vialtrak::calc
