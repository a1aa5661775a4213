// The registration entries of libVialtrak.so.
#include "calc/registration.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "calc/profile_location.hpp"
#ifdef VIALTRAK_WITH_UNO
#include "calc/extension_installer.hpp"
#endif

namespace {

// One mutex serializes the registration calls and guards profileUrl and lastMessage, whose c_str
// pointers are handed to C callers.
std::mutex registrationMutex;
std::string profileUrl;
std::string lastMessage;

// The folder this library was loaded from: the extension lies beside it.
[[maybe_unused]] std::string LibraryFolder() {
  Dl_info info{};
  // dladdr on a function of this library yields the path of the loaded library file; failure, a
  // missing name or a path without a slash all fall back to ".".
  if (dladdr(reinterpret_cast<void*>(&DonRegisterServer), &info) == 0 || !info.dli_fname) return ".";
  std::string path = info.dli_fname;
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Records the message for VialtrakRegistrationMessage, prints it on stderr and returns the failure
// code; callers hold registrationMutex.
int32_t Failed(std::string message) {
  lastMessage = std::move(message);
  std::fprintf(stderr, "Vialtrak: %s\n", lastMessage.c_str());
  return kRegistrationFailed;
}

#ifdef VIALTRAK_WITH_UNO
int32_t Result(vialtrak::calc::ExtensionOutcome outcome) {
  switch (outcome.result) {
    case vialtrak::calc::ExtensionResult::Done:
      return kRegistrationDone;
    case vialtrak::calc::ExtensionResult::ProfileInUse:
      // A profile in use keeps its message but is not printed as a failure.
      lastMessage = outcome.message;
      return kRegistrationProfileInUse;
    case vialtrak::calc::ExtensionResult::Failed:
      break;
  }
  // Reached by Failed outcomes and by any value the switch does not name.
  return Failed(outcome.message);
}
#endif

// Runs one registration task on the profile folder; no exception leaves.
template <class Task>
int32_t OnProfile(Task task) noexcept {
  std::lock_guard lock(registrationMutex);
  // Cleared on each call so that a success leaves an empty message.
  lastMessage.clear();
  try {
    const std::string folder = vialtrak::calc::ProfileFolderOfUser();
    // The folder is empty when XDG_DATA_HOME is not absolute and no home folder is known.
    if (folder.empty()) return Failed("找不到用户主目录，无法确定 LibreOffice 配置文件夹的位置");
    return task(folder);
  } catch (const std::exception& e) {
    return Failed(e.what());
  } catch (...) {
    return Failed("注册时发生未知错误");
  }
}

}  // namespace

extern "C" {

int32_t DonRegisterServer(void) {
  return OnProfile([](const std::string& folder) {
#ifdef VIALTRAK_WITH_UNO
    return Result(vialtrak::calc::InstallExtension(folder, LibraryFolder() + "/Vialtrak.oxt", VIALTRAK_VERSION,
                                                   VIALTRAK_OFFICE_PROGRAM_DIR));
#else
    static_cast<void>(folder);
    return Failed("此版本构建时没有 LibreOffice SDK，不含 Calc 扩展");
#endif
  });
}

int32_t DonUnregisterServer(void) {
  return OnProfile([](const std::string& folder) {
#ifdef VIALTRAK_WITH_UNO
    return Result(vialtrak::calc::RemoveExtension(folder, VIALTRAK_OFFICE_PROGRAM_DIR));
#else
    static_cast<void>(folder);
    return Failed("此版本构建时没有 LibreOffice SDK，不含 Calc 扩展");
#endif
  });
}

const char* VialtrakProfileUrl(void) {
  std::lock_guard lock(registrationMutex);
  const std::string folder = vialtrak::calc::ProfileFolderOfUser();
  // Recomputed from the current environment on each call; the result lives in a global, so the
  // pointer stays valid until the next call rewrites it.
  profileUrl = folder.empty() ? std::string() : vialtrak::calc::FileUrl(folder);
  return profileUrl.c_str();
}

const char* VialtrakRegistrationMessage(void) {
  std::lock_guard lock(registrationMutex);
  return lastMessage.c_str();
}

}  // extern "C"
