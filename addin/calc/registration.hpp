#pragma once
// The registration entries of libVialtrak.so, bound by name (dlopen/dlsym)
// by the launcher.
//
// Registering installs the Calc extension Vialtrak.oxt, which the build puts
// beside libVialtrak.so, into Vialtrak's own LibreOffice user profile
// (VialtrakProfileUrl; never the user's own profile). The launcher then
// starts Calc with -env:UserInstallation=<that URL>, and Calc shows the
// toolbar. Unregistering removes the extension from that profile.
//
// Both work through a short-lived headless office on the profile (the
// extension manager of LibreOffice; unopkg refuses to work on a user profile
// as root). While another office runs on the profile, neither changes
// anything: an office that holds the profile is using the add-in, and
// pulling the add-in out from under it would take the toolbar away in the
// middle of the user's work; such a call answers kProfileInUse.
#include <cstdint>

extern "C" {

// Results of DonRegisterServer and DonUnregisterServer.
enum : int32_t {
  kRegistrationDone = 0,
  kRegistrationProfileInUse = 1,  // an office runs on the profile; nothing changed
  kRegistrationFailed = -1,       // see VialtrakRegistrationMessage()
};

// Installs the extension, unless the profile holds this very extension
// already; any other installation of it is replaced, so one remains.
__attribute__((visibility("default"))) int32_t DonRegisterServer(void);
// Removes the extension; done also when it was not installed.
__attribute__((visibility("default"))) int32_t DonUnregisterServer(void);
// The profile's file URL, for soffice's -env:UserInstallation=. Empty when
// neither XDG_DATA_HOME nor a home folder is known. Valid until the next
// call of any of these functions.
__attribute__((visibility("default"))) const char* VialtrakProfileUrl(void);
// Why the last registration call failed (Chinese, UTF-8), or an empty text.
// Valid until the next call of any of these functions.
__attribute__((visibility("default"))) const char* VialtrakRegistrationMessage(void);
}
