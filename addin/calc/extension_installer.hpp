#pragma once
// Installs the extension into a LibreOffice profile and removes it again,
// through the extension manager of a short-lived headless office on that
// profile.
#include <string>

namespace vialtrak::calc {

// The extension's identifier, as description.xml gives it.
inline constexpr char kExtensionIdentifier[] = "org.vialtrak.calc";

enum class ExtensionResult { Done, ProfileInUse, Failed };

struct ExtensionOutcome {
  ExtensionResult result = ExtensionResult::Done;
  std::string message;  // why, when not done
};

// Whether an office runs on the profile (it answers on the profile's
// single-instance socket).
bool OfficeRunsOnProfile(const std::string& profileUrl);

// Installs `oxtPath`, of version `version`, into the profile folder (created
// when missing), in place of any other installation of the extension. When
// the profile has this very file installed already (the one installation
// registered has this version, and the file is the one installed last)
// nothing is installed: every installation leaves a copy of the file behind
// in the profile's scratch folders, so installing on every start would let
// the profile grow without end. Either way, what earlier installations left
// in those folders goes.
ExtensionOutcome InstallExtension(const std::string& profileFolder, const std::string& oxtPath,
                                  const std::string& version, const std::string& officeProgramFolder);
// Removes every installation of the extension from the profile.
ExtensionOutcome RemoveExtension(const std::string& profileFolder, const std::string& officeProgramFolder);

}  // namespace vialtrak::calc
