// Binding the add-in library's exports by name.
#include "exeshell/addin_library.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/failure.hpp"
#include "launcher_fakes.hpp"

namespace vialtrak::launcher {
namespace {

// The fake library's own counters, reached through a handle of our own
// (dlopen of the same file gives the same loaded library).
class FakeAddinProbe {
 public:
  // Opening a library that is already loaded returns the same loaded copy, so the probe reads the
  // same counters the loader's calls change. Closing it only drops the probe's own reference.
  FakeAddinProbe() : handle_(::dlopen(VIALTRAK_FAKE_ADDIN, RTLD_NOW)) {}
  ~FakeAddinProbe() {
    if (handle_) ::dlclose(handle_);
  }
  int Registered() const { return Call<int (*)()>("FakeRegisterCount")(); }
  int Unregistered() const { return Call<int (*)()>("FakeUnregisterCount")(); }
  void SetRegisterResult(std::int32_t result) const {
    Call<void (*)(std::int32_t)>("FakeSetRegisterResult")(result);
  }

 private:
  template <class Function>
  Function Call(const char* name) const {
    // Gives null when the name is not exported. The fake library exports all three names used
    // here.
    return reinterpret_cast<Function>(::dlsym(handle_, name));
  }
  void* handle_;
};

// Returns the Failure text, or "(no failure)" when the action completes. Any other exception
// passes through to the test.
std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "(no failure)";
}

TEST(AddinLibraryTest, CallsTheRegistrationExportsByName) {
  FakeAddinProbe probe;
  AddinLibraryLoader loader;
  const auto library = loader.Load(VIALTRAK_FAKE_ADDIN);
  // The counters live as long as the loaded library and not as long as one test, so the checks are
  // made against these starting values.
  const int registered = probe.Registered();
  const int unregistered = probe.Unregistered();

  library->Register();
  library->Register();
  // The fake's unregister export returns 1.
  library->Unregister();  // its result "in use" is no failure
  EXPECT_EQ(probe.Registered(), registered + 2);
  EXPECT_EQ(probe.Unregistered(), unregistered + 1);
  EXPECT_EQ(library->CalcProfileUrl(), "file:///tmp/fake%20profile");
}

TEST(AddinLibraryTest, ANegativeRegistrationResultIsAFailureInTheLibrarysWords) {
  FakeAddinProbe probe;
  AddinLibrary library(VIALTRAK_FAKE_ADDIN);
  probe.SetRegisterResult(-1);
  // The expected text is the library's own registration message placed after a fixed prefix.
  EXPECT_EQ(FailureOf([&] { library.Register(); }), "加载项注册失败: 扩展文件缺失");
  probe.SetRegisterResult(1);  // the profile is in use: the add-in is there already
  EXPECT_NO_THROW(library.Register());
  // Put back to 0 because the library's state outlasts this test and would affect later ones.
  probe.SetRegisterResult(0);
}

TEST(AddinLibraryTest, ALinkToTheLibraryLoadsTheLibraryItself) {
  testing::TempFolder folder;
  const auto link = folder.Path() / "libVialtrak.so";
  std::filesystem::create_symlink(VIALTRAK_FAKE_ADDIN, link);
  FakeAddinProbe probe;
  const int registered = probe.Registered();
  // The counter moves through the link, so the link leads to the same loaded library the probe
  // holds.
  AddinLibrary(link).Register();
  EXPECT_EQ(probe.Registered(), registered + 1);
}

TEST(AddinLibraryTest, WhatCannotBeLoadedOrBoundIsAFailureNamingTheFile) {
  testing::TempFolder folder;
  const auto not_a_library = folder.Path() / "libVialtrak.so";
  std::ofstream(not_a_library) << "not a library";
  // The rfind at 0 checks only a prefix, since the text after it is the loader's reason and
  // varies.
  EXPECT_EQ(FailureOf([&] { AddinLibrary{not_a_library}; }).rfind("无法加载主要文件\"libVialtrak.so\": ", 0), 0u);

  // The bare library loads without failing. Each call then fails on its own, naming the entry it
  // lacks.
  AddinLibrary bare(VIALTRAK_BARE_LIBRARY);
  const std::string file = std::filesystem::path(VIALTRAK_BARE_LIBRARY).filename().string();
  EXPECT_EQ(FailureOf([&] { bare.Register(); }), "主要文件\"" + file + "\"中没有入口DonRegisterServer");
  EXPECT_EQ(FailureOf([&] { bare.Unregister(); }), "主要文件\"" + file + "\"中没有入口DonUnregisterServer");
  EXPECT_EQ(FailureOf([&] { bare.CalcProfileUrl(); }), "主要文件\"" + file + "\"中没有入口VialtrakProfileUrl");
}

}  // namespace
}  // namespace vialtrak::launcher
