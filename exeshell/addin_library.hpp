#pragma once
// The add-in library beside the launcher, loaded with dlopen. Its exports are
// bound by name each time they are called:
//   std::int32_t DonRegisterServer(), DonUnregisterServer()  (negative: failed)
//   const char* VialtrakRegistrationMessage()  why the last call failed
//   const char* VialtrakProfileUrl()  the LibreOffice profile Calc starts on
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "exeshell/launcher_controller.hpp"

namespace vialtrak::launcher {

class AddinLibrary final : public AddinRegistration {
 public:
  // Loads the library by its full path (no search of the library path);
  // throws Failure when it cannot be loaded.
  explicit AddinLibrary(const std::filesystem::path& file);

  void Register() override;
  void Unregister() override;
  std::string CalcProfileUrl() override;

 private:
  struct Closer {
    void operator()(void* handle) const;
  };

  // The export of that name; throws Failure when the library has none.
  void* Bind(const char* name) const;
  // The library's own words for its last failure, when it has an export for them.
  std::string RegistrationMessage() const;

  std::filesystem::path file_;
  std::unique_ptr<void, Closer> handle_;
};

class AddinLibraryLoader final : public AddinLoader {
 public:
  std::unique_ptr<AddinRegistration> Load(const std::filesystem::path& library) override;
};

}  // namespace vialtrak::launcher
