#pragma once
// The launcher's window: banner, Label1, the grey separator, the buttons
// "开始" and "退出" and the 150 ms timer, laid out as designed in twips (15 to
// the pixel at 96 dpi). The widgets only forward to LauncherController.
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string_view>

#include "exeshell/launcher_controller.hpp"

class QLabel;
class QPushButton;
class QTimer;

namespace vialtrak::launcher {

// Design units of the window: twips, 15 to a pixel at 96 dpi.
constexpr int TwipsToPixels(int twips) { return twips / 15; }

// The pieces the window hands to its controller, besides itself.
struct LauncherWindowParts {
  AddinLoader& addin_loader;
  CalcStarter& calc;
  Clock& clock;
  MessageBox& messages;
};

class LauncherWindow final : public QWidget, private LauncherView {
 public:
  LauncherWindow(LauncherWindowParts parts, std::filesystem::path launcher_folder,
                 std::filesystem::path temp_folder, std::string_view workbook);
  ~LauncherWindow() override;

  // A second start of the launcher asks for this: restore and raise, also
  // when the launcher was about to end.
  void BringToFront();

  const LauncherController& Controller() const { return *controller_; }

 protected:
  // Closing ends the launcher; while Calc is loading the workbook only once
  // Calc has it, out of sight until then. No tick runs after it.
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetStatusText(const std::string& text) override;
  void SetTimerEnabled(bool enabled) override;
  void Minimise() override;
  void End() override;

  QLabel* label_ = nullptr;
  QTimer* timer_ = nullptr;
  std::unique_ptr<LauncherController> controller_;
};

}  // namespace vialtrak::launcher
