#pragma once
// Runs Qt's event loop until a condition holds.
#include <QApplication>
#include <QElapsedTimer>
#include <functional>

namespace vialtrak::launcher::testing {

// False when the condition still does not hold after ten seconds.
inline bool WaitFor(const std::function<bool()>& condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > 10000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace vialtrak::launcher::testing
