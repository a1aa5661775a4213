#pragma once
// The folder in which the launcher puts the copy of the workbook that Calc
// opens: "vialtrak-" and six random characters, made for that copy alone in
// the temporary folder. Nobody keeps work there: the add-in treats a
// document in such a folder as one the user has not saved yet.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace vialtrak {

inline constexpr std::string_view kLauncherFolderPrefix = "vialtrak-";
// What mkdtemp puts after the prefix.
inline constexpr std::size_t kLauncherFolderRandomLength = 6;

// $TMPDIR when it is set and not empty, else /tmp.
inline std::filesystem::path TemporaryFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  return (tmpdir && *tmpdir) ? std::filesystem::path(tmpdir) : std::filesystem::path("/tmp");
}

// Whether `document` lies in a launcher folder directly inside `temporaryFolder`.
inline bool InLauncherFolder(const std::filesystem::path& document, const std::filesystem::path& temporaryFolder) {
  const std::filesystem::path folder = document.lexically_normal().parent_path();
  const std::string name = folder.filename().string();
  if (!name.starts_with(kLauncherFolderPrefix) ||
      name.size() != kLauncherFolderPrefix.size() + kLauncherFolderRandomLength)
    return false;
  // Compared with a trailing separator on both sides: "/tmp/" and "/tmp" are one folder.
  return (folder.parent_path() / "").lexically_normal() == (temporaryFolder / "").lexically_normal();
}

}  // namespace vialtrak
