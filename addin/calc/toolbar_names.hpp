#pragma once
// The names by which LibreOffice knows the add-in's toolbar and commands.
// Shared by the configuration generator, the protocol handler and the tests.
#include <string>
#include <string_view>

namespace vialtrak::calc {

// A button's command is this scheme followed by its tag: "vnd.vialtrak:AboutMe".
inline constexpr std::string_view kCommandScheme = "vnd.vialtrak:";
// The toolbar's node in the add-on configuration.
inline constexpr std::string_view kToolbarNode = "org.vialtrak.toolbar";

inline std::string CommandUrl(std::string_view tag) { return std::string(kCommandScheme) + std::string(tag); }

// The tag of a command URL, or an empty text when the URL is not ours.
inline std::string_view TagOfUrl(std::string_view url) {
  if (url.substr(0, kCommandScheme.size()) != kCommandScheme) return {};
  return url.substr(kCommandScheme.size());
}

// What the frame's layout manager calls the toolbar.
inline std::string ToolbarResourceUrl() { return "private:resource/toolbar/addon_" + std::string(kToolbarNode); }

}  // namespace vialtrak::calc
