#include "exeshell/launcher_controller.hpp"

#include <exception>
#include <system_error>
#include <utility>

#include "engine/failure.hpp"
#include "exeshell/launcher_texts.hpp"

namespace vialtrak::launcher {
namespace {

// Sets a flag for the life of a scope.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

LauncherController::LauncherController(std::filesystem::path launcher_folder,
                                       std::filesystem::path temp_folder, std::string_view workbook,
                                       LauncherParts parts)
    : launcher_folder_(std::move(launcher_folder)),
      temp_folder_(std::move(temp_folder)),
      workbook_(workbook),
      parts_(parts) {}

LauncherController::~LauncherController() {
  // Leaving while Calc is still loading the copy: Calc may still be reading
  // it, so it stays. Calc itself is let go, never ended.
  if (opening_ && road_data_) road_data_->Keep();
}

void LauncherController::Start() {
  const std::filesystem::path library = launcher_folder_ / kAddinFileName;
  std::error_code ignored;
  if (!std::filesystem::exists(library, ignored)) {
    parts_.messages.Show(MissingAddinMessage(), kCannotRunCaption);
    parts_.view.SetStatusText(parts_.clock.NowText());
    return;
  }
  parts_.view.SetStatusText(std::string(kRegisteringText));
  try {
    if (!addin_) addin_ = parts_.addin_loader.Load(library);
    addin_->Register();
  } catch (const std::exception& failure) {
    parts_.view.SetTimerEnabled(false);
    if (state_ == LauncherState::Loading) state_ = LauncherState::Stopped;
    const bool described = dynamic_cast<const Failure*>(&failure) != nullptr;
    parts_.view.SetStatusText(std::string(kStartFailedPrefix) +
                              (described ? failure.what() : "无法注册加载项"));
    return;
  }
  parts_.view.SetTimerEnabled(true);
  state_ = LauncherState::Loading;
  parts_.view.SetStatusText(parts_.clock.NowText());
}

void LauncherController::Tick() {
  // The message box of tick 3 lets the timer go on; its ticks wait for it.
  if (in_tick_) return;
  FlagScope in_tick(in_tick_);
  try {
    RunTick();
  } catch (const std::exception&) {
    StopLoading();
  }
}

bool LauncherController::Exit() {
  exiting_ = opening_;
  return !exiting_;
}

void LauncherController::RunTick() {
  if (opening_ && !OpenWorkbookFinished()) return;  // Calc is still loading: the tick only waited
  if (exiting_) {
    EndAfterLoading();
    return;
  }
  ++tick_count_;
  parts_.view.SetStatusText(ProgressText(tick_count_));
  if (tick_count_ == 3) BeginOpenWorkbook();
  if (tick_count_ == 7) FinishLoading();
}

void LauncherController::BeginOpenWorkbook() {
  std::string profile_url;
  try {
    profile_url = addin_->CalcProfileUrl();
    road_data_ = std::make_unique<RoadDataFile>(temp_folder_, workbook_);
  } catch (const Failure& failure) {
    // No profile to start Calc on, or the copy could not be written: say so,
    // rather than blame Calc.
    AbandonOpenWorkbook(failure.what());
    return;
  }
  try {
    host_app_ = parts_.calc.Open(road_data_->Path(), profile_url);
    opening_ = true;
  } catch (const std::exception&) {
    AbandonOpenWorkbook(kCalcMissingMessage);
  }
}

bool LauncherController::OpenWorkbookFinished() {
  try {
    if (!host_app_->Poll()) return false;
  } catch (const std::exception&) {
    AbandonOpenWorkbook(kCalcMissingMessage);
    return true;
  }
  opening_ = false;
  road_data_.reset();  // Calc holds the workbook now; the copy goes
  return true;
}

void LauncherController::AbandonOpenWorkbook(std::string_view message) {
  opening_ = false;
  host_app_.reset();
  road_data_.reset();
  // After exit nobody is there to read it.
  if (!exiting_) parts_.messages.Show(message, kLauncherTitle);
}

void LauncherController::EndAfterLoading() {
  const bool loaded = host_app_ != nullptr;
  if (loaded) host_app_->Show();
  host_app_.reset();
  exiting_ = false;
  parts_.view.SetTimerEnabled(false);
  tick_count_ = 0;
  state_ = loaded ? LauncherState::Done : LauncherState::Stopped;
  parts_.view.End();
}

void LauncherController::FinishLoading() {
  // Without a Calc (the open failed at tick 3) the tick fails: the add-in
  // stays registered and the window stays up.
  if (!host_app_) throw Failure("没有已启动的Calc");
  host_app_->Show();
  host_app_.reset();
  tick_count_ = 0;
  parts_.view.SetStatusText(parts_.clock.NowText());
  addin_->Unregister();
  parts_.view.SetTimerEnabled(false);
  parts_.view.Minimise();
  state_ = LauncherState::Done;
}

void LauncherController::StopLoading() {
  parts_.view.SetTimerEnabled(false);
  tick_count_ = 0;
  state_ = LauncherState::Stopped;
}

}  // namespace vialtrak::launcher
