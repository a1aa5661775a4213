#pragma once
// Where the add-in's own LibreOffice user profile lives. Registration
// installs the extension there and the launcher starts Calc on it, so the
// user's own profile is never touched.
#include <string>
#include <string_view>

namespace vialtrak::calc {

// $XDG_DATA_HOME/vialtrak/profile when XDG_DATA_HOME is an absolute path,
// otherwise HOME/.local/share/vialtrak/profile. Empty when neither is known.
std::string ProfileFolder(std::string_view xdgDataHome, std::string_view home);

// ProfileFolder() of this process's environment (HOME falls back to the
// password database).
std::string ProfileFolderOfUser();

// A file URL of an absolute path, with every byte outside the unreserved
// characters and '/' percent-encoded: "/tmp/a b" -> "file:///tmp/a%20b".
std::string FileUrl(std::string_view absolutePath);

// The local socket by which a running office answers for a profile; an
// office that starts on a profile another office holds hands its work over
// through it. `urlHash` is the office's hash of the profile URL.
std::string OfficeIpcSocket(std::string_view urlHash, unsigned uid);

}  // namespace vialtrak::calc
