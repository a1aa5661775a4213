#pragma once
// The launcher's behaviour, apart from its widgets: the start button, the
// 150 ms timer tick and the state they move through.
//
//   Idle ──start──▶ Loading ──tick 7──▶ Done
//                     │                  │
//                     └─failed tick─▶ Stopped      (start again from either)
//
// Start registers the add-in that lies beside the launcher and turns the timer
// on. Each tick advances the progress text; tick 3 writes a fresh copy of the
// workbook template and has Calc open it, and the ticks wait while Calc is
// still loading it; tick 7 shows Calc, lets it go, unregisters the add-in
// (Calc has loaded it by then) and minimises the window.
//
// Exit ends the launcher at once, except while Calc is loading the copy:
// ending then would leave the copy behind and Calc loading a workbook that
// nobody shows. The launcher then goes out of sight and its ticks only wait
// for Calc; once Calc has the workbook it is shown and let go, the copy
// goes, and the launcher ends (also when Calc gives up, without a message
// box). The add-in stays registered.
//
// Every piece that reaches outside the process is passed in, so that the
// behaviour can be driven tick by tick without a display, a library or Calc.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "exeshell/road_data_file.hpp"

namespace vialtrak::launcher {

// The add-in library's exports. Each throws Failure when its export cannot
// be reached.
class AddinRegistration {
 public:
  virtual ~AddinRegistration() = default;
  // Installs the add-in into the LibreOffice profile that Calc is started
  // on; throws Failure when the library reports that it could not.
  virtual void Register() = 0;
  // Removes it again; what the library answers is of no interest.
  virtual void Unregister() = 0;
  // The file URL of that profile; throws Failure when the library knows none.
  virtual std::string CalcProfileUrl() = 0;
};

// Loads the add-in library from a file; throws Failure when it cannot.
class AddinLoader {
 public:
  virtual ~AddinLoader() = default;
  virtual std::unique_ptr<AddinRegistration> Load(const std::filesystem::path& library) = 0;
};

// A Calc that was asked to open a workbook. Destroying it lets that Calc go:
// it keeps running under the user's control.
class CalcSession {
 public:
  virtual ~CalcSession() = default;
  // True once the workbook is open; false while Calc is still loading it.
  // Throws Failure when Calc could not be started or could not open it.
  virtual bool Poll() = 0;
  // Brings Calc's window up for the user.
  virtual void Show() = 0;
};

class CalcStarter {
 public:
  virtual ~CalcStarter() = default;
  // Starts a Calc on the LibreOffice profile (a file URL) and has it open the
  // workbook; throws Failure when Calc cannot be started.
  virtual std::unique_ptr<CalcSession> Open(const std::filesystem::path& workbook,
                                            const std::string& profile_url) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // The current date and time as the user reads it.
  virtual std::string NowText() = 0;
};

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  // Shows the text with an OK button and returns once the user closed it.
  virtual void Show(std::string_view text, std::string_view caption) = 0;
};

// What the controller changes on the window.
class LauncherView {
 public:
  virtual ~LauncherView() = default;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetTimerEnabled(bool enabled) = 0;
  virtual void Minimise() = 0;
  // Ends the launcher: the wait that Exit began is over.
  virtual void End() = 0;
};

enum class LauncherState { Idle, Loading, Done, Stopped };

struct LauncherParts {
  AddinLoader& addin_loader;
  CalcStarter& calc;
  Clock& clock;
  MessageBox& messages;
  LauncherView& view;
};

class LauncherController {
 public:
  // launcher_folder: where the add-in library lies; temp_folder: where the
  // workbook copy is written; workbook: the template's bytes, which must
  // outlive the controller.
  LauncherController(std::filesystem::path launcher_folder, std::filesystem::path temp_folder,
                     std::string_view workbook, LauncherParts parts);
  ~LauncherController();
  LauncherController(const LauncherController&) = delete;
  LauncherController& operator=(const LauncherController&) = delete;

  // The start button.
  void Start();
  // One tick of the timer.
  void Tick();
  // The exit button: true when the launcher may end now; false while Calc is
  // still loading the workbook, and the view's End follows once it is done.
  bool Exit();
  // A later start of the launcher while it waits to end: it stays.
  void CancelExit() { exiting_ = false; }
  bool Exiting() const { return exiting_; }

  LauncherState State() const { return state_; }
  std::int32_t TickCount() const { return tick_count_; }

 private:
  void RunTick();
  void BeginOpenWorkbook();
  bool OpenWorkbookFinished();
  void AbandonOpenWorkbook(std::string_view message);
  void FinishLoading();
  void StopLoading();
  void EndAfterLoading();

  std::filesystem::path launcher_folder_;
  std::filesystem::path temp_folder_;
  std::string_view workbook_;
  LauncherParts parts_;

  LauncherState state_ = LauncherState::Idle;
  std::int32_t tick_count_ = 0;
  // Loaded on the first start with the library present, kept from then on.
  std::unique_ptr<AddinRegistration> addin_;
  // The Calc started at tick 3, until tick 7 lets it go.
  std::unique_ptr<CalcSession> host_app_;
  // The workbook copy, from tick 3 until Calc has opened it.
  std::unique_ptr<RoadDataFile> road_data_;
  // Ticks wait while Calc is loading the workbook.
  bool opening_ = false;
  // A tick that shows a message box must not run again inside that box.
  bool in_tick_ = false;
  // Exit waits for Calc to finish loading.
  bool exiting_ = false;
};

}  // namespace vialtrak::launcher
