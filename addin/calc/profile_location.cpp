/*
 * Computes the add-in's profile folder from XDG_DATA_HOME or the home folder, turns an absolute
 * path into a percent-encoded file URL, and builds the path of an office's single-instance socket
 * for a user.
 */
#include "calc/profile_location.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace vialtrak::calc {

std::string ProfileFolder(std::string_view xdgDataHome, std::string_view home) {
  // The XDG base-directory rules ignore a relative XDG_DATA_HOME.
  if (!xdgDataHome.empty() && xdgDataHome.front() == '/') return std::string(xdgDataHome) + "/vialtrak/profile";
  if (!home.empty() && home.front() == '/') {
    std::string folder(home);
    // Drops one trailing slash so "/home/u/" gives "/home/u/.local/share/..."; a home of "/"
    // becomes empty so the result starts "/.local" rather than "//.local".
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder == "/") folder.clear();
    return folder + "/.local/share/vialtrak/profile";
  }
  return {};
}

std::string ProfileFolderOfUser() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // An empty HOME is treated like an unset one.
  std::string homeFolder = home ? home : "";
  if (homeFolder.empty()) {
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) homeFolder = entry->pw_dir;
  }
  return ProfileFolder(xdg ? xdg : "", homeFolder);
}

std::string FileUrl(std::string_view absolutePath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : absolutePath) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (unreserved) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      // Each byte becomes two upper-case hex digits: a space (0x20) gives "%20".
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

std::string OfficeIpcSocket(std::string_view urlHash, unsigned uid) {
  // For uid 1000 and hash "abc": "/tmp/OSL_PIPE_1000_SingleOfficeIPC_abc".
  return "/tmp/OSL_PIPE_" + std::to_string(uid) + "_SingleOfficeIPC_" + std::string(urlHash);
}

}  // namespace vialtrak::calc
