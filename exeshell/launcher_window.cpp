/*
 * Builds the launcher's fixed-size window from twip coordinates and owns the LauncherController,
 * handing it this window as its view. A click on the start button calls Start, and each 150 ms
 * timeout calls Tick. The exit button closes the window, and closeEvent asks Exit whether to end
 * now or to hide and keep ticking until End closes it again.
 */
#include "exeshell/launcher_window.hpp"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include "exeshell/banner.hpp"
#include "exeshell/launcher_icon.hpp"
#include "exeshell/launcher_texts.hpp"

namespace vialtrak::launcher {
namespace {

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// A widget placed at a rectangle given in twips.
void Place(QWidget* widget, int left, int top, int width, int height) {
  // Each value is divided by 15 with integer truncation, so a top of 3840 twips gives 256 pixels
  // and a height of 495 gives 33.
  widget->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

constexpr int kClientWidth = 7035;
constexpr int kClientHeight = 4575;
constexpr int kLabelLeft = 960;
constexpr int kLabelTop = 3480;
constexpr int kLineTop = 3720;
constexpr int kLineRight = 6960;
constexpr int kTimerMilliseconds = 150;

}  // namespace

LauncherWindow::LauncherWindow(LauncherWindowParts parts, std::filesystem::path launcher_folder,
                               std::filesystem::path temp_folder, std::string_view workbook) {
  setWindowTitle(Text(kWindowCaption));
  setWindowIcon(LauncherIcon());
  // 7035 × 4575 twips gives a 469 × 305 pixel client area that cannot be resized.
  setFixedSize(TwipsToPixels(kClientWidth), TwipsToPixels(kClientHeight));

  // The banner spans the client width and ends 60 twips above Label1.
  auto* banner = new Banner(this);
  banner->setObjectName("Image1");
  Place(banner, 0, 0, kClientWidth, kLabelTop - 60);

  label_ = new QLabel(this);
  label_->setObjectName("Label1");
  // Only moved, not sized here: SetStatusText resizes it to each new text with adjustSize.
  label_->move(TwipsToPixels(kLabelLeft), TwipsToPixels(kLabelTop));

  auto* line = new QFrame(this);
  line->setObjectName("Line1");
  line->setAutoFillBackground(true);
  QPalette grey = line->palette();
  grey.setColor(QPalette::Window, QColor(128, 128, 128));
  line->setPalette(grey);
  // A one-pixel strip, 464 pixels wide, painted grey because autoFillBackground fills it with the
  // palette's Window role.
  line->setGeometry(0, TwipsToPixels(kLineTop), TwipsToPixels(kLineRight), 1);

  auto* start = new QPushButton(Text(kStartCaption), this);
  start->setObjectName("Command1");
  Place(start, 240, 3840, 1815, 495);
  auto* exit = new QPushButton(Text(kExitCaption), this);
  exit->setObjectName("Command2");
  Place(exit, 5040, 3840, 1815, 495);

  timer_ = new QTimer(this);
  timer_->setObjectName("Timer1");
  timer_->setInterval(kTimerMilliseconds);

  // The window passes itself as the LauncherView, so the controller's status, timer, minimise and
  // End calls land in this window's private overrides.
  controller_ = std::make_unique<LauncherController>(
      std::move(launcher_folder), std::move(temp_folder), workbook,
      LauncherParts{parts.addin_loader, parts.calc, parts.clock, parts.messages, *this});
  connect(start, &QPushButton::clicked, this, [this] { controller_->Start(); });
  // Exit ends the launcher (once Calc has the workbook it is loading); the
  // add-in stays registered.
  connect(exit, &QPushButton::clicked, this, &QWidget::close);
  connect(timer_, &QTimer::timeout, this, [this] { controller_->Tick(); });
}

LauncherWindow::~LauncherWindow() {
  // The timer is stopped before the controller goes, so no timeout reaches a destroyed controller.
  timer_->stop();
  controller_.reset();
}

void LauncherWindow::closeEvent(QCloseEvent* event) {
  if (!controller_->Exit()) {
    // The ticks go on waiting for Calc, out of sight; End closes again.
    event->ignore();
    hide();
    return;
  }
  timer_->stop();
  QWidget::closeEvent(event);
}

void LauncherWindow::End() {
  timer_->stop();
  close();
}

void LauncherWindow::BringToFront() {
  // Cancelling the pending exit first keeps a hidden, waiting launcher from ending once Calc
  // finishes loading.
  controller_->CancelExit();
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void LauncherWindow::SetStatusText(const std::string& text) {
  label_->setText(QString::fromStdString(text));
  label_->adjustSize();
  // Painted now: the start button blocks while the add-in registers.
  label_->repaint();
}

void LauncherWindow::SetTimerEnabled(bool enabled) {
  if (enabled)
    timer_->start();
  else
    timer_->stop();
}

void LauncherWindow::Minimise() { showMinimized(); }

}  // namespace vialtrak::launcher
