// Calls the registration entries of libVialtrak.so by name, as the launcher
// does: vialtrak_register LIBRARY register|unregister|profile.
// Prints the result (and the profile URL or the message) and exits with 0
// when the call did what was asked, 1 when the profile was in use, 2 else.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vialtrak_register LIBRARY register|unregister|profile\n");
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  using Call = int32_t (*)();
  using Text = const char* (*)();
  const auto profileUrl = reinterpret_cast<Text>(dlsym(library, "VialtrakProfileUrl"));
  const auto message = reinterpret_cast<Text>(dlsym(library, "VialtrakRegistrationMessage"));
  if (!profileUrl || !message) return 2;
  if (std::strcmp(argv[2], "profile") == 0) {
    std::printf("%s\n", profileUrl());
    return 0;
  }
  const char* name = std::strcmp(argv[2], "register") == 0 ? "DonRegisterServer" : "DonUnregisterServer";
  const auto call = reinterpret_cast<Call>(dlsym(library, name));
  if (!call) return 2;
  const int32_t result = call();
  std::printf("%d %s\n", result, message());
  return result == 0 ? 0 : result == 1 ? 1 : 2;
}
