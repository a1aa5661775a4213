// A stand-in for libVialtrak.so: the exports the launcher binds, counting
// their calls, and a few more for the test to steer and read them.
#include <cstdint>

namespace {
int registered = 0;
int unregistered = 0;
std::int32_t register_result = 0;
}  // namespace

extern "C" {
__attribute__((visibility("default"))) std::int32_t DonRegisterServer() {
  ++registered;
  return register_result;
}
__attribute__((visibility("default"))) std::int32_t DonUnregisterServer() {
  ++unregistered;
  return 1;  // "in use": not a failure
}
__attribute__((visibility("default"))) const char* VialtrakProfileUrl() { return "file:///tmp/fake%20profile"; }
__attribute__((visibility("default"))) const char* VialtrakRegistrationMessage() { return "扩展文件缺失"; }

__attribute__((visibility("default"))) int FakeRegisterCount() { return registered; }
__attribute__((visibility("default"))) int FakeUnregisterCount() { return unregistered; }
__attribute__((visibility("default"))) void FakeSetRegisterResult(std::int32_t result) { register_result = result; }
}
