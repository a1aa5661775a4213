#pragma once
// The launcher's artwork, painted rather than shipped: the banner across the
// top of the window (a road alignment in plan with its stations) and the
// window icon.
#include <QIcon>
#include <QWidget>

namespace vialtrak::launcher {

class Banner : public QWidget {
 public:
  explicit Banner(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

QIcon LauncherIcon();

}  // namespace vialtrak::launcher
