#pragma once
// The banner across the top of the launcher's window, painted rather than
// shipped: a road alignment in plan with its stations.
#include <QWidget>

namespace vialtrak::launcher {

class Banner : public QWidget {
 public:
  explicit Banner(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vialtrak::launcher
