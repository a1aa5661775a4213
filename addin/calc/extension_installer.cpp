#include "calc/extension_installer.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/deployment/ExtensionManager.hpp>
#include <com/sun/star/deployment/XPackage.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/task/XInteractionApprove.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/ucb/XCommandEnvironment.hpp>
#include <com/sun/star/ucb/XProgressHandler.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase2.hxx>
#include <rtl/digest.h>

#include "calc/office_process.hpp"
#include "calc/profile_location.hpp"
#include "calc/uno_strings.hpp"
#include "engine/failure.hpp"

namespace vialtrak::calc {
namespace {

namespace uno = css::uno;
using uno::Reference;

constexpr int kConnectTimeoutMilliseconds = 90000;

// Answers every question of the extension manager with yes ("replace the
// installed version?", the licence) and shows no progress.
class ApprovingEnvironment
    : public cppu::WeakImplHelper2<css::ucb::XCommandEnvironment, css::task::XInteractionHandler> {
 public:
  Reference<css::task::XInteractionHandler> SAL_CALL getInteractionHandler() override { return this; }
  Reference<css::ucb::XProgressHandler> SAL_CALL getProgressHandler() override { return {}; }
  void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& request) override {
    for (const auto& continuation : request->getContinuations()) {
      Reference<css::task::XInteractionApprove> approve(continuation, uno::UNO_QUERY);
      if (approve.is()) {
        approve->select();
        return;
      }
    }
  }
};

// The UNO runtime of this process, for talking to the office: started once
// and kept for the life of the process.
Reference<uno::XComponentContext> LocalContext(const std::string& officeProgramFolder) {
  static const Reference<uno::XComponentContext> context = [&] {
    // The office's own bootstrap file names its type and service registries.
    const std::string fundamental = "vnd.sun.star.pathname:" + officeProgramFolder + "/fundamentalrc";
    setenv("URE_BOOTSTRAP", fundamental.c_str(), 0);
    return cppu::defaultBootstrap_InitialComponentContext();
  }();
  return context;
}

// The office names its single-instance socket after the MD5 of the profile
// URL in UTF-16, each byte in hex without a leading zero.
std::string OfficeHashOf(const OUString& profileUrl) {
  sal_uInt8 digest[RTL_DIGEST_LENGTH_MD5];
  rtl_digest_MD5(profileUrl.getStr(), static_cast<sal_uInt32>(profileUrl.getLength()) * sizeof(sal_Unicode), digest,
                 sizeof digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (sal_uInt8 byte : digest) {
    if (byte >> 4) hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

// Another office answered in place of ours: the profile is in use.
struct ProfileTaken {};

// The repositories in which the extension manager stages an installation
// (a copy to inspect, and a backup of what it replaces), and their folders
// in the profile. Each installation leaves its copies there behind.
constexpr std::array<const char*, 2> kScratchRepositories = {"tmp", "bak"};
constexpr std::array<const char*, 2> kScratchFolders = {"user/extensions/tmp/extensions",
                                                        "user/extensions/bak/extensions"};

// Removes the staged copies ("lu....tmp_" and their ".tmp" marks) from the
// scratch folders of a profile no office runs on.
void RemoveScratchLeftovers(const std::string& profileFolder) {
  for (const char* folder : kScratchFolders) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(profileFolder + "/" + folder, error)) {
      if (entry.path().filename().string().rfind("lu", 0) != 0) continue;
      std::error_code ignored;  // a copy that stays harms nothing
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
}

// The installation's stamp in the profile folder: the fingerprint of the
// extension file installed last.
std::string StampPath(const std::string& profileFolder) { return profileFolder + "/installed-extension"; }

std::string ReadStamp(const std::string& profileFolder) {
  std::ifstream in(StampPath(profileFolder));
  std::string digest;
  std::getline(in, digest);
  return digest;
}

void WriteStamp(const std::string& profileFolder, const std::string& digest) {
  std::ofstream(StampPath(profileFolder)) << digest << "\n";
}

void RemoveStamp(const std::string& profileFolder) {
  std::error_code ignored;
  std::filesystem::remove(StampPath(profileFolder), ignored);
}

// The fingerprint of a file: its length and its CRC-32 in hex ("7221238
// 5f1c0a3b"); empty when it cannot be read. It tells a rebuilt extension
// from the installed one; nobody forges an extension against it.
std::string FileDigest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  uLong crc = crc32(0L, Z_NULL, 0);
  unsigned long long length = 0;
  std::array<char, 1 << 16> buffer{};
  while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
    const auto count = static_cast<uInt>(in.gcount());
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), count);
    length += count;
  }
  if (in.bad()) return {};
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%llu %08lx", length, static_cast<unsigned long>(crc));
  return text.data();
}

std::string UniquePipeName() {
  std::random_device random;
  return "vialtrak_register_" + std::to_string(getpid()) + "_" + std::to_string(random());
}

// The extension manager of our own headless office on the profile, for the
// length of one task; the office terminates at the end.
class ProfileOffice {
 public:
  ProfileOffice(const std::string& profileUrl, const std::string& officeProgramFolder)
      : pipe_(UniquePipeName()), office_(officeProgramFolder, profileUrl, pipe_) {
    const auto local = LocalContext(officeProgramFolder);
    const auto resolver = css::bridge::UnoUrlResolver::create(local);
    const OUString url = Ou("uno:pipe,name=" + pipe_ + ";urp;StarOffice.ComponentContext");
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMilliseconds);
    for (;;) {
      try {
        remote_.set(resolver->resolve(url), uno::UNO_QUERY_THROW);
        break;
      } catch (const css::connection::NoConnectException&) {
        if (!office_.Running()) {
          // An office that finds the profile taken hands its arguments to
          // the one holding it and ends.
          if (OfficeRunsOnProfile(profileUrl)) throw ProfileTaken{};
          throw Failure("LibreOffice 启动后立即退出，无法安装扩展");
        }
        if (std::chrono::steady_clock::now() >= end) throw Failure("等待 LibreOffice 启动超时，无法安装扩展");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    }
    // Ours must be the office that answered, and it runs as long as it serves.
    if (!office_.Running()) {
      remote_.clear();
      throw ProfileTaken{};
    }
    manager_ = css::deployment::ExtensionManager::get(remote_);
  }

  ~ProfileOffice() {
    manager_.clear();
    try {
      css::frame::Desktop::create(remote_)->terminate();
    } catch (const uno::Exception&) {
      // The office may close the connection before it answers.
    }
    remote_.clear();
    office_.ExpectExit();
  }
  ProfileOffice(const ProfileOffice&) = delete;
  ProfileOffice& operator=(const ProfileOffice&) = delete;

  // Installations of our extension in the profile.
  std::vector<Reference<css::deployment::XPackage>> Installed() {
    std::vector<Reference<css::deployment::XPackage>> ours;
    const auto packages =
        manager_->getDeployedExtensions("user", manager_->createAbortChannel(), new ApprovingEnvironment);
    for (const auto& package : packages) {
      if (!package.is()) continue;
      const auto identifier = package->getIdentifier();
      if (identifier.IsPresent && identifier.Value == OUString::createFromAscii(kExtensionIdentifier))
        ours.push_back(package);
    }
    return ours;
  }

  void Add(const OUString& oxtUrl) {
    manager_->addExtension(oxtUrl, uno::Sequence<css::beans::NamedValue>(), "user", manager_->createAbortChannel(),
                           new ApprovingEnvironment);
  }

  void Remove(const Reference<css::deployment::XPackage>& package) {
    manager_->removeExtension(package->getIdentifier().Value, package->getName(), "user",
                              manager_->createAbortChannel(), new ApprovingEnvironment);
  }

  // Whether the repositories the extension manager stages installations in
  // hold nothing: then whatever lies in their folders is left over.
  bool ScratchRepositoriesEmpty() {
    for (const char* repository : kScratchRepositories) {
      const auto packages = manager_->getDeployedExtensions(OUString::createFromAscii(repository),
                                                            manager_->createAbortChannel(), new ApprovingEnvironment);
      for (const auto& package : packages)
        if (package.is()) return false;
    }
    return true;
  }

 private:
  std::string pipe_;
  HeadlessOffice office_;
  Reference<uno::XComponentContext> remote_;
  Reference<css::deployment::XExtensionManager> manager_;
};

template <class Task>
ExtensionOutcome OnIdleProfile(const std::string& profileFolder, const std::string& officeProgramFolder,
                               Task task) {
  const std::string profileUrl = FileUrl(profileFolder);
  const ExtensionOutcome inUse{ExtensionResult::ProfileInUse, "澄垣线控的 LibreOffice 正在运行，扩展保持不变"};
  if (OfficeRunsOnProfile(profileUrl)) return inUse;
  try {
    std::error_code error;
    std::filesystem::create_directories(profileFolder, error);
    if (error) return {ExtensionResult::Failed, "无法创建配置文件夹 " + profileFolder + ": " + error.message()};
    bool scratchEmpty = false;
    {
      ProfileOffice office(profileUrl, officeProgramFolder);
      task(office);
      scratchEmpty = office.ScratchRepositoriesEmpty();
    }
    // Our office has ended; the leftovers go only while no other office
    // has started on the profile since.
    if (scratchEmpty && !OfficeRunsOnProfile(profileUrl)) RemoveScratchLeftovers(profileFolder);
    return {};
  } catch (const ProfileTaken&) {
    return inUse;
  } catch (const Failure& failure) {
    return {ExtensionResult::Failed, failure.what()};
  } catch (const uno::Exception& exception) {
    return {ExtensionResult::Failed, "LibreOffice 扩展管理器报告错误: " + Utf8(exception.Message)};
  }
}

}  // namespace

bool OfficeRunsOnProfile(const std::string& profileUrl) {
  const std::string socketPath = OfficeIpcSocket(OfficeHashOf(Ou(profileUrl)), getuid());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof address.sun_path) return false;
  socketPath.copy(address.sun_path, socketPath.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return answered;
}

ExtensionOutcome InstallExtension(const std::string& profileFolder, const std::string& oxtPath,
                                  const std::string& version, const std::string& officeProgramFolder) {
  struct stat status {};
  if (stat(oxtPath.c_str(), &status) != 0)
    return {ExtensionResult::Failed, "找不到扩展文件 " + oxtPath};
  const std::string digest = FileDigest(oxtPath);
  if (digest.empty()) return {ExtensionResult::Failed, "无法读取扩展文件 " + oxtPath};
  return OnIdleProfile(profileFolder, officeProgramFolder, [&](ProfileOffice& office) {
    const auto installed = office.Installed();
    if (installed.size() == 1 && Utf8(installed[0]->getVersion()) == version && ReadStamp(profileFolder) == digest)
      return;
    RemoveStamp(profileFolder);
    for (const auto& package : installed) office.Remove(package);
    office.Add(Ou(FileUrl(oxtPath)));
    if (office.Installed().empty()) throw Failure("扩展安装后未出现在 LibreOffice 配置中");
    WriteStamp(profileFolder, digest);
  });
}

ExtensionOutcome RemoveExtension(const std::string& profileFolder, const std::string& officeProgramFolder) {
  return OnIdleProfile(profileFolder, officeProgramFolder, [&](ProfileOffice& office) {
    RemoveStamp(profileFolder);
    for (const auto& package : office.Installed()) office.Remove(package);
    if (!office.Installed().empty()) throw Failure("无法从 LibreOffice 配置中删除扩展");
  });
}

}  // namespace vialtrak::calc
