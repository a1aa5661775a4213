#include "exeshell/addin_library.hpp"

#include <dlfcn.h>

#include "engine/failure.hpp"

namespace vialtrak::launcher {
namespace {

using RegistrationExport = std::int32_t (*)();
using TextExport = const char* (*)();

std::string LastError() {
  const char* error = ::dlerror();
  return error ? error : "";
}

}  // namespace

void AddinLibrary::Closer::operator()(void* handle) const { ::dlclose(handle); }

namespace {

// The library's real place: a link beside the launcher leads to the folder
// where the library lies with its extension, and the library looks there.
std::filesystem::path RealPath(const std::filesystem::path& file) {
  std::error_code error;
  const auto real = std::filesystem::canonical(file, error);
  return error ? std::filesystem::absolute(file) : real;
}

}  // namespace

AddinLibrary::AddinLibrary(const std::filesystem::path& file)
    : file_(file), handle_(::dlopen(RealPath(file).c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_)
    throw Failure("无法加载主要文件\"" + file_.filename().string() + "\": " + LastError());
}

void AddinLibrary::Register() {
  const auto donRegisterServer = reinterpret_cast<RegistrationExport>(Bind("DonRegisterServer"));
  // A negative result is a failure, as with any registration entry; going on
  // would start Calc without the add-in and without a word why.
  if (donRegisterServer() < 0) {
    const std::string reason = RegistrationMessage();
    throw Failure("加载项注册失败" + (reason.empty() ? std::string() : ": " + reason));
  }
}

void AddinLibrary::Unregister() { reinterpret_cast<RegistrationExport>(Bind("DonUnregisterServer"))(); }

std::string AddinLibrary::CalcProfileUrl() {
  const char* url = reinterpret_cast<TextExport>(Bind("VialtrakProfileUrl"))();
  if (!url || !*url) throw Failure("找不到用户主目录，无法确定 LibreOffice 配置文件夹的位置");
  return url;
}

void* AddinLibrary::Bind(const char* name) const {
  void* symbol = ::dlsym(handle_.get(), name);
  if (!symbol) throw Failure("主要文件\"" + file_.filename().string() + "\"中没有入口" + name);
  return symbol;
}

std::string AddinLibrary::RegistrationMessage() const {
  void* symbol = ::dlsym(handle_.get(), "VialtrakRegistrationMessage");
  if (!symbol) return {};
  const char* message = reinterpret_cast<TextExport>(symbol)();
  return message ? message : "";
}

std::unique_ptr<AddinRegistration> AddinLibraryLoader::Load(const std::filesystem::path& library) {
  return std::make_unique<AddinLibrary>(library);
}

}  // namespace vialtrak::launcher
