#pragma once
// The launcher's clock and message box on the desktop.
#include <QWidget>
#include <string>
#include <string_view>

#include "exeshell/launcher_controller.hpp"

namespace vialtrak::launcher {

// The local date and time as a Chinese desktop writes it: "2024/5/6 14:03:22".
class SystemClock final : public Clock {
 public:
  std::string NowText() override;
};

// A modal box with the text, the caption and an OK button, over the window.
class DesktopMessageBox final : public MessageBox {
 public:
  explicit DesktopMessageBox(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  void Show(std::string_view text, std::string_view caption) override;

 private:
  QWidget* parent_;
};

}  // namespace vialtrak::launcher
