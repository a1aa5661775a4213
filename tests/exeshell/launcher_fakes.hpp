#pragma once
// Stand-ins for everything the launcher reaches outside the process. All of
// them write what happened, in order, into one shared log.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/failure.hpp"
#include "exeshell/launcher_controller.hpp"

namespace vialtrak::launcher::testing {

struct EventLog {
  std::vector<std::string> events;
  void Add(std::string event) { events.push_back(std::move(event)); }
  // The texts Label1 showed, in order.
  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    for (const auto& event : events)
      if (event.rfind("label:", 0) == 0) labels.push_back(event.substr(6));
    return labels;
  }
  // The message boxes shown, as "message:caption|text".
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const auto& event : events)
      if (event.rfind("message:", 0) == 0) messages.push_back(event);
    return messages;
  }
  std::size_t Count(const std::string& event) const {
    std::size_t count = 0;
    for (const auto& e : events) count += e == event;
    return count;
  }
  // Position of the first event, or npos.
  std::size_t IndexOf(const std::string& event) const {
    for (std::size_t i = 0; i < events.size(); ++i)
      if (events[i] == event) return i;
    return std::string::npos;
  }
};

inline constexpr char kNow[] = "2024/5/6 14:03:22";
inline constexpr char kProfileUrl[] = "file:///home/surveyor/.local/share/vialtrak/profile";

class FakeClock final : public Clock {
 public:
  std::string NowText() override { return kNow; }
};

class FakeMessages final : public MessageBox {
 public:
  explicit FakeMessages(EventLog& log) : log_(log) {}
  void Show(std::string_view text, std::string_view caption) override {
    log_.Add("message:" + std::string(caption) + "|" + std::string(text));
    if (while_shown) while_shown();
  }
  // Runs while the box is up, as the timer would.
  std::function<void()> while_shown;

 private:
  EventLog& log_;
};

class FakeView final : public LauncherView {
 public:
  explicit FakeView(EventLog& log) : log_(log) {}
  void SetStatusText(const std::string& text) override { log_.Add("label:" + text); }
  void SetTimerEnabled(bool enabled) override {
    timer_enabled = enabled;
    log_.Add(enabled ? "timer:on" : "timer:off");
  }
  void Minimise() override {
    minimised = true;
    log_.Add("minimise");
  }
  void End() override { log_.Add("end"); }
  bool timer_enabled = false;
  bool minimised = false;

 private:
  EventLog& log_;
};

// How the add-in library behaves.
struct AddinBehaviour {
  bool load_fails = false;
  bool register_fails = false;
  bool unregister_fails = false;
  bool has_profile = true;
};

class FakeAddin final : public AddinRegistration {
 public:
  FakeAddin(EventLog& log, const AddinBehaviour& behaviour) : log_(log), behaviour_(behaviour) {}
  void Register() override {
    log_.Add("register");
    if (behaviour_.register_fails) throw Failure("加载项注册失败: 测试");
  }
  void Unregister() override {
    log_.Add("unregister");
    if (behaviour_.unregister_fails) throw Failure("主要文件\"libVialtrak.so\"中没有入口DonUnregisterServer");
  }
  std::string CalcProfileUrl() override {
    if (!behaviour_.has_profile) throw Failure("找不到用户主目录，无法确定 LibreOffice 配置文件夹的位置");
    return kProfileUrl;
  }

 private:
  EventLog& log_;
  const AddinBehaviour& behaviour_;
};

class FakeAddinLoader final : public AddinLoader {
 public:
  explicit FakeAddinLoader(EventLog& log) : log_(log) {}
  std::unique_ptr<AddinRegistration> Load(const std::filesystem::path& library) override {
    log_.Add("load:" + library.filename().string());
    if (behaviour.load_fails) throw Failure("无法加载主要文件\"libVialtrak.so\": 测试");
    return std::make_unique<FakeAddin>(log_, behaviour);
  }
  AddinBehaviour behaviour;

 private:
  EventLog& log_;
};

// How Calc behaves when asked to open the workbook.
struct CalcBehaviour {
  bool cannot_start = false;    // Open throws
  bool cannot_open = false;     // Poll throws once loading ends
  int polls_while_loading = 0;  // Poll answers false this many times first
  bool locks_workbook = false;  // leaves a lock file beside the workbook, as Calc does
};

// What Calc saw of the workbook when it was asked to open it.
struct OpenedWorkbook {
  std::filesystem::path path;
  std::string profile_url;
  bool existed = false;
  std::string bytes;
};

class FakeSession final : public CalcSession {
 public:
  FakeSession(EventLog& log, CalcBehaviour behaviour) : log_(log), behaviour_(behaviour) {}
  ~FakeSession() override { log_.Add("release"); }
  bool Poll() override {
    if (behaviour_.polls_while_loading > 0) {
      --behaviour_.polls_while_loading;
      return false;
    }
    if (behaviour_.cannot_open) throw Failure("LibreOffice 未能打开工作簿: 测试");
    return true;
  }
  void Show() override { log_.Add("show"); }

 private:
  EventLog& log_;
  CalcBehaviour behaviour_;
};

class FakeCalc final : public CalcStarter {
 public:
  explicit FakeCalc(EventLog& log) : log_(log) {}
  std::unique_ptr<CalcSession> Open(const std::filesystem::path& workbook,
                                    const std::string& profile_url) override {
    log_.Add("open");
    OpenedWorkbook seen{workbook, profile_url, std::filesystem::exists(workbook), {}};
    std::ifstream in(workbook, std::ios::binary);
    seen.bytes.assign(std::istreambuf_iterator<char>(in), {});
    opened.push_back(seen);
    if (behaviour.locks_workbook) std::ofstream(workbook.parent_path() / ".~lock.RoadData#") << "lock";
    if (behaviour.cannot_start) throw Failure("找不到 LibreOffice (soffice)");
    return std::make_unique<FakeSession>(log_, behaviour);
  }
  CalcBehaviour behaviour;
  std::vector<OpenedWorkbook> opened;

 private:
  EventLog& log_;
};

// A folder of its own for a test, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vialtrak-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A launcher's surroundings: its folder with the add-in library in it, a
// temporary folder, and every outside piece faked, writing into one log.
struct FakeSurroundings {
  FakeSurroundings() { std::ofstream(launcher_folder.Path() / "libVialtrak.so") << "library"; }

  TempFolder launcher_folder;
  TempFolder temp_folder;
  EventLog log;
  FakeAddinLoader loader{log};
  FakeCalc calc{log};
  FakeClock clock;
  FakeMessages messages{log};
};

}  // namespace vialtrak::launcher::testing
